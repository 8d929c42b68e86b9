/*
 * Keeps a list of books and a selection that shares its record pointers. Since selecting compares
 * pointers, each reload rebuilds the selection from the new records. Trashing sends the selected
 * ids off as one call and reloads only on success; a move just takes the books out of both lists.
 */
#include "book_batch_page_vm.h"

#include "module/book/book_manager.h"
#include "module/book/bookshelf_manager.h"

#include <QPointer>

BookBatchPageVm::BookBatchPageVm(std::int64_t groupId, QObject *parent)
    : BaseViewModel(false, parent)
    , _groupId(groupId)
{ }

bool BookBatchPageVm::isSelected(const BookshelfBookVo *book) const
{
    for (const BookPtr &selected : _selection) {
        if (selected.get() == book)
            return true;
    }
    return false;
}

void BookBatchPageVm::ready()
{
    BaseViewModel::ready();
    loadBookList();
}

void BookBatchPageVm::loadBookList()
{
    try {
        _books = bookshelfManager().getBookshelfBookVos(_groupId);
    } catch (...) {
        // After a failed read the old list stays, and the steps below still run on it.
        handleError(errorText(std::current_exception()));
    }
    // The selection holds records of the list: those no longer listed leave it.
    QList<BookPtr> kept;
    for (const BookPtr &selected : std::as_const(_selection)) {
        for (const BookPtr &book : std::as_const(_books)) {
            // Matched by id, because a reload may bring new objects for the same books; the new
            // record is kept so that pointer comparisons go on working. Selection order survives:
            // 7, 3 against a list 3, 5, 7 stays 7, 3.
            if (book->id == selected->id)
                kept.append(book);
        }
    }
    _selection = kept;
    emit changed();
}

void BookBatchPageVm::toggle(int row)
{
    if (row < 0 || row >= _books.size())
        return;
    const BookPtr &book = _books[row];
    if (!_selection.removeOne(book))
        _selection.append(book);
    emit changed();
}

void BookBatchPageVm::onMoved(const QList<BookPtr> &moved)
{
    for (const BookPtr &book : moved) {
        if (_selection.removeOne(book))
            _books.removeOne(book);
    }
    emit changed();
}

QCoro::Task<> BookBatchPageVm::trash()
{
    if (_selection.isEmpty() || _trashing)
        co_return;
    // The ids are copied out, so toggling books during the wait does not change what is trashed.
    QList<std::int64_t> ids;
    for (const BookPtr &book : std::as_const(_selection))
        ids.append(book->id);
    _trashing = true;
    QPointer<BookBatchPageVm> self(this);
    auto trashing = [ids] { return bookManager().trash(ids); };
    const bool done = co_await waiting(std::move(trashing));
    if (!self)
        co_return;
    _trashing = false;
    // On failure the selection stays, ready for another try.
    if (!done)
        co_return;
    _selection.clear();
    loadBookList();
}
