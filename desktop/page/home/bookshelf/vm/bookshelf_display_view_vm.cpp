/*
 * Feeds the shelf's item model and carries out what its items ask for. From ready() on, a monitor
 * calls refresh(), which reads the items through loadItems() and replaces the model's content in
 * one go. What is watched and what is loaded are both virtual, so a derived view model can show
 * another set of entries with the same flow.
 */
#include "bookshelf_display_view_vm.h"

#include "bookshelf_item_model.h"
#include "module/book/book_manager.h"
#include "module/book/bookshelf_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_group.h"
#include "module/write/write_param.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"

BookshelfDisplayViewVm::BookshelfDisplayViewVm(PageVisibleNotifier &pageVisible, QObject *parent)
    : BaseViewModel(false, parent)
    , _pageVisible(pageVisible)
    , _items(new BookshelfItemModel(this))
{ }

BookshelfDisplayViewVm::~BookshelfDisplayViewVm() = default;

QList<DocType> BookshelfDisplayViewVm::watchedTypes() const
{
    return {
        DocType::change(DocBookGroup::documentType, DocBookGroup::marks()),
        DocType::change(DocBook::documentType, DocBook::marks()),
        DocType::change(DocBookChapter::documentType,
            {DocBookChapter::markTitle(), DocBookChapter::markWordCount(), DocBookChapter::markTrashedAt()}),
    };
}

QList<BookshelfVoPtr> BookshelfDisplayViewVm::loadItems() const
{
    QList<BookshelfVoPtr> items = bookshelfManager().getBookshelfVos();
    // The create item stands in only for an empty shelf; the first real entry makes it vanish at
    // the next load.
    if (items.isEmpty())
        items.append(std::make_shared<BookshelfBookCreateVo>());
    return items;
}

void BookshelfDisplayViewVm::ready()
{
    BaseViewModel::ready();
    // The virtual watchedTypes() is called here and not in the constructor, where an override in a
    // derived class would not be reached yet.
    _monitor = std::make_unique<DocStatusMonitor>(
        _pageVisible, [this] { refresh(); }, watchedTypes());
    // ready() makes no refresh() call of its own; the monitor is asked for a shot instead.
    _monitor->shot();
}

void BookshelfDisplayViewVm::refresh()
{
    // Read into a local list first, so that a throw leaves the model untouched.
    QList<BookshelfVoPtr> items;
    try {
        items = loadItems();
    } catch (...) {
        // The shelf keeps what it shows.
        CommonLog::logError(
            QStringLiteral("BookshelfDisplayViewVm.refresh:") + errorText(std::current_exception()));
        // Set on failure as well, so a view that waits for loaded() does not wait forever after a
        // failed first reading.
        _loaded = true;
        emit loadFailed();
        return;
    }
    _items->setItems(std::move(items));
    // The model and the flag are both up to date before the signal, so a slot may query either.
    _loaded = true;
    emit itemsLoaded();
}

void BookshelfDisplayViewVm::dispose()
{
    // The monitor exists only once ready() has run.
    if (_monitor)
        _monitor->dispose();
    BaseViewModel::dispose();
}

void BookshelfDisplayViewVm::openBook(std::int64_t bookId, std::optional<std::int64_t> writeChapterId)
{
    WriteChapterParam param;
    param.bookId = bookId;
    param.displayMode = DisplayMode::tab;
    param.volumeId = 0;
    param.chapterId = writeChapterId.value_or(-1);
    // Asked before navigating, so an unavailable page ends in a message and no navigation is
    // started.
    if (!Routes::canRouteTo(writePageRoute)) {
        showFail(QStringLiteral("写作页面暂时无法打开"));
        return;
    }
    // The navigation runs detached: this method returns without waiting for it.
    detachLogged(
        Routes::routeTo(writePageRoute, QVariant::fromValue(param)), QStringLiteral("WritePage.goto"));
}

QCoro::Task<> BookshelfDisplayViewVm::trashBook(std::int64_t bookId)
{
    // The job holds only the id, not this object; trash() takes a list, here with a single book.
    auto trashing = [bookId]() { return bookManager().trash({bookId}); };
    co_await catchError(std::move(trashing));
}
