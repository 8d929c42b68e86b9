#pragma once

#include "content_change_listener.h"

#include <QColor>

#include <optional>

// The find bar that shows where the search stands.
class SearchView
{
public:
    virtual ~SearchView() = default;
    virtual void onSearchInfo(bool hasPrevious, bool hasNext, int position, int count) = 0;
};

// Marks every match of a keyword in the active field and steps through them.
class Search : public ContentChangeListener
{
public:
    // warnColor: the theme's warning colour, used at 0.3 for matches and 0.7 for the focused one.
    explicit Search(QColor warnColor = QColor(0xFF, 0xB4, 0x00));

    void setSearchView(SearchView *view) { _view = view; }
    const std::optional<QString> &keyword() const { return _keyword; }

    void search(const QString &keyword);
    void searchMoveNext();
    void searchMoveLast();
    void replace(const QString &text, bool replaceAll = false);

    void onAttach() override;
    void onFocusChange() override;
    void onDetach(bool removed) override;
    void onContentChanged(const QString &content, ContentChangeCause cause) override;

private:
    void requireFocus() const;
    void runSearch(
        const QString &text, const QString &keyword, bool visit, std::optional<int> visitFrom = {});
    void registerFocus();
    void unregisterFocus();
    void report();

    std::optional<QString> _keyword;
    SearchView *_view = nullptr;
    bool _visit = false;
    std::optional<int> _visitFrom;
    HighlightStyle _style;
    HighlightStyle _focusStyle;
};
