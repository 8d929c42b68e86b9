/*
 * Holds the list of trashed books and replaces it as a whole at each load. The monitor set up in
 * ready calls refresh, which starts load without waiting for it; load swaps in the new list and
 * then emits booksChanged. recover and remove only ask the manager to act and leave the list as it
 * is until a later load.
 */
#include "view_book_trash_vm.h"

#include "module/book/book_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

ViewBookTrashVm::ViewBookTrashVm(BookManager *books, QObject *parent)
    : BaseViewModel(false, parent)
    , _manager(books ? *books : bookManager())
{ }

// Defined here because the header only forward-declares DocStatusMonitor, and the unique_ptr needs
// the complete type to delete it.
ViewBookTrashVm::~ViewBookTrashVm() = default;

QList<std::int64_t> ViewBookTrashVm::listedIds() const
{
    QList<std::int64_t> ids;
    for (const BookTrashVo &book : _books)
        ids.append(book.id);
    return ids;
}

void ViewBookTrashVm::ready()
{
    BaseViewModel::ready();
    // Made or deleted books and a changed trash mark; the view counts as always shown.
    _monitor = DocStatusMonitor::alwaysVisible(
        [this] { refresh(); }, {DocType::change(DocBook::documentType, {DocBook::markTrashedAt()})});
    _monitor->shot();
}

void ViewBookTrashVm::refresh()
{
    detachLogged(load(), QStringLiteral("ViewBookTrashVm.load"));
}

void ViewBookTrashVm::dispose()
{
    // The monitor is null if ready never ran.
    if (_monitor)
        _monitor->dispose();
    BaseViewModel::dispose();
}

QCoro::Task<> ViewBookTrashVm::load()
{
    // If load 1 is still waiting when load 2 starts, _loadJob is 2 and the result of load 1 is
    // dropped, whichever ends first.
    const int job = ++_loadJob;
    QPointer<ViewBookTrashVm> self(this);
    auto listing = _manager.getBookTrashVos();
    QList<BookTrashVo> books = co_await std::move(listing);
    // The view model may be gone after the wait, so the guard has to be tested before _loadJob is
    // read.
    if (!self || job != _loadJob)
        co_return;
    _books = std::move(books);
    emit booksChanged();
}

QCoro::Task<> ViewBookTrashVm::recover(std::int64_t bookId)
{
    BookManager *manager = &_manager;
    auto recovering = [manager, bookId]() { return manager->recover(bookId); };
    co_await catchError(std::move(recovering));
}

QCoro::Task<> ViewBookTrashVm::remove(QList<std::int64_t> bookIds)
{
    if (bookIds.isEmpty())
        co_return;
    BookManager *manager = &_manager;
    auto removing = [manager, bookIds]() { return manager->remove(bookIds); };
    co_await catchError(std::move(removing));
}
