/*
 * Loads the entries to be sorted, lets the page reorder that list in place, and turns the final
 * positions into stored sort values. Saving runs behind the base class's waiting() and closes the
 * page only when that reports success.
 */
#include "book_sort_page_vm.h"

#include "module/book/book_group_manager.h"
#include "module/book/book_manager.h"
#include "module/book/bookshelf_manager.h"

#include <QPointer>

namespace {

// Books first, then groups, each list in one step.
QCoro::Task<> storeSorts(QList<std::int64_t> bookIds, QList<std::int64_t> bookSorts,
    QList<std::int64_t> groupIds, QList<std::int64_t> groupSorts)
{
    // The lists are parameters by value, so they live in the coroutine across both waits; an empty
    // list skips its step.
    if (!bookIds.isEmpty()) {
        auto books = bookManager().modifySort(bookIds, bookSorts);
        co_await std::move(books);
    }
    if (!groupIds.isEmpty()) {
        auto groups = bookGroupManager().modifySort(groupIds, groupSorts);
        co_await std::move(groups);
    }
}

} // namespace

BookSortPageVm::BookSortPageVm(std::int64_t groupId, QObject *parent)
    : BaseViewModel(false, parent)
    , _groupId(groupId)
{ }

void BookSortPageVm::ready()
{
    BaseViewModel::ready();
    loadBookList();
}

void BookSortPageVm::loadBookList()
{
    try {
        if (_groupId != 0) {
            for (auto &book : bookshelfManager().getBookshelfBookVos(_groupId))
                _items.append(std::move(book));
        } else {
            _items.append(bookshelfManager().getBookshelfVos());
        }
    } catch (...) {
        handleError(errorText(std::current_exception()));
    }
    // Emitted after a failed read too, with whatever the list holds by then.
    emit itemsLoaded();
}

QCoro::Task<> BookSortPageVm::saveSorted()
{
    // A second request while the first is still being stored is dropped.
    if (_saving)
        co_return;
    QList<std::int64_t> bookIds, bookSorts, groupIds, groupSorts;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        // Books and groups share one numbering by position: rows 0, 1 and 2 get 100, 200 and 300.
        // If the first two of three such entries swap places, both are written, while the third
        // already has 300 and is left out.
        const std::int64_t sort = 100 * (i + 1);
        if (const auto *group = dynamic_cast<const BookshelfGroupVo *>(_items[i].get())) {
            if (group->sort != sort) {
                groupIds.append(group->id);
                groupSorts.append(sort);
            }
        } else if (const auto *book = dynamic_cast<const BookshelfBookVo *>(_items[i].get())) {
            if (book->sort != sort) {
                bookIds.append(book->id);
                bookSorts.append(sort);
            }
        }
    }
    _saving = true;
    QPointer<BookSortPageVm> self(this);
    // The job captures copies of the lists and not this object, so storing does not depend on the
    // page staying alive.
    auto saving = [bookIds, bookSorts, groupIds, groupSorts] {
        return storeSorts(bookIds, bookSorts, groupIds, groupSorts);
    };
    const bool saved = co_await waiting(std::move(saving));
    if (!self)
        co_return;
    // Cleared on failure as well: the page then stays open with its order, and saving can be tried
    // again.
    _saving = false;
    if (saved)
        back();
}
