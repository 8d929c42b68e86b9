#pragma once

#include "entity/vo/bookshelf_vo.h"
#include "page/base_view_model.h"

#include <QList>

#include <cstdint>

// The sort page: the shelf's groups and ungrouped books (group 0) or one group's books, in the order
// the author drags them into; "完成" stores that order as sorts 100 apart and closes the page.
class BookSortPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit BookSortPageVm(std::int64_t groupId, QObject *parent = nullptr);

    std::int64_t groupId() const { return _groupId; }
    // The entries in display order; the drag grid reorders this very list.
    QList<BookshelfVoPtr> &items() { return _items; }

    void ready() override;
    // Writes the sort of every entry not already at 100 x (position + 1): books first, then
    // groups; then the page closes.
    QCoro::Task<> saveSorted();

signals:
    void itemsLoaded();

private:
    void loadBookList();

    std::int64_t _groupId;
    QList<BookshelfVoPtr> _items;
    bool _saving = false;
};
