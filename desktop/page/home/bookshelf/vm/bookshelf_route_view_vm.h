#pragma once

#include "page/base_view_model.h"

#include <utility>

class PageVisibleNotifier;

// The bookshelf tab: whether it is the tab on screen (its pages' watchers pause while it is hidden),
// and whether the shelf is to scroll to its end at its next build (a book or group was just made).
class BookshelfRouteViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit BookshelfRouteViewVm(QObject *parent = nullptr);
    ~BookshelfRouteViewVm() override;

    PageVisibleNotifier &pageVisible() const { return *_pageVisible; }
    void dispose() override;

    // Asks the shelf to scroll to its end at its next build; a shelf on screen builds at once, as
    // the new entry may already have reached it before the request.
    void requestScrollToEnd()
    {
        _scrollToEnd = true;
        emit scrollToEndRequested();
    }
    // Answers whether a scroll to the end was asked for, and clears the request.
    bool takeScrollToEnd() { return std::exchange(_scrollToEnd, false); }

signals:
    void scrollToEndRequested();

private:
    PageVisibleNotifier *_pageVisible;
    bool _scrollToEnd = false;
};
