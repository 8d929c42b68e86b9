/*
 * Fills the summary of one book and follows its document. Opening, a watched change and an outside
 * call to refresh() lead to load(), a coroutine that gathers the document, the book and its
 * counts, then sets the fields together and emits refreshed(). Loads may overlap, so a shared
 * generation number lets only the latest one publish. A missing book or document closes the
 * dialog.
 */
#include "book_info_dialog_vm.h"

#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/tasks/detach_logged.h"
#include "util/novel/writes.h"

#include <QDateTime>
#include <QPointer>

BookInfoDialogVm::BookInfoDialogVm(std::int64_t bookId, QObject *parent)
    : SimpleViewModel(false, parent)
    , _bookId(bookId)
{ }

void BookInfoDialogVm::initState()
{
    SimpleViewModel::initState();
    // Both callbacks reach the dialog through a QPointer, so a call after its deletion answers
    // nothing or does nothing. Before the first finished load the document they hand out is still
    // empty.
    QPointer<BookInfoDialogVm> self(this);
    _unwatch = syncManager().watchTargetDocChange(
        [self]() -> std::optional<DocumentClient> {
            if (!self)
                return std::nullopt;
            return self->_document;
        },
        [self] {
            if (self)
                self->refresh();
        });
    refresh();
}

void BookInfoDialogVm::dispose()
{
    _unwatch.unwatch();
    SimpleViewModel::dispose();
}

void BookInfoDialogVm::refresh()
{
    detachLogged(load(), QStringLiteral("BookInfoDialogVm.refresh"));
}

QCoro::Task<> BookInfoDialogVm::load()
{
    // Each load takes the next number. If load 1 is still waiting when a refresh starts load 2,
    // the member stands at 2, and load 1 finds 1 != 2 on waking and leaves without touching the
    // fields.
    const int generation = ++_generation;
    QPointer<BookInfoDialogVm> self(this);
    const std::int64_t bookId = _bookId;
    std::optional<DocumentClient> document;
    std::optional<BookPo> book;
    BookStatVo stat;
    std::exception_ptr error;
    try {
        // The document is asked for before the two direct reads and awaited after them.
        auto asking = syncManager().getDocumentClient(bookId);
        book = bookManager().getBook(bookId);
        stat = bookManager().getBookStatVo(bookId);
        document = co_await std::move(asking);
        // A creation time of 1 or less is no usable date and would print as about 1 January 1970,
        // so the value that migrationCreatedAt() yields takes its place.
        if (book && document && book->createdAt <= 1) {
            auto migrating = ChapterManager().migrationCreatedAt(bookId);
            book->createdAt = co_await std::move(migrating);
        }
    } catch (...) {
        // Only kept here: the error may be shown only after the check below has proved that the
        // dialog still exists and this load is the latest.
        error = std::current_exception();
    }
    // A newer load or a closed summary drops this one.
    if (!self || generation != _generation)
        co_return;
    if (error) {
        handleError(errorText(error));
        co_return;
    }
    if (!book) {
        showInfo(QStringLiteral("书籍被删除"));
        back();
        co_return;
    }
    if (!document) {
        back();
        co_return;
    }
    // No suspension follows from here on, so the document, and with it loaded(), changes together
    // with all the texts before refreshed() is emitted.
    _document = document;
    _cover = book->cover.path;
    _name = book->name;
    _time = QDateTime::fromMSecsSinceEpoch(book->createdAt).toString(QStringLiteral("yyyy.MM.dd"))
        + QStringLiteral(" 创建");
    _info = QStringLiteral("%1卷 · %2章 · ").arg(stat.volumeCount).arg(stat.chapterCount)
        + Writes::simpleWords(stat.wordCount);
    _chapter = getWriteChapter(*book);
    _intro = book->intro.isEmpty() ? QStringLiteral("还没有填写书籍简介~") : book->intro;
    setState();
    emit refreshed();
}

QString BookInfoDialogVm::getWriteChapter(const BookPo &book) const
{
    // An id of 0 or less means no last chapter. A chapter that no longer exists or lies in the
    // trash (trashedAt not 0) also falls through to the prompt.
    if (book.writeChapterId > 0) {
        const auto chapter = ChapterManager().getChapter(book.writeChapterId);
        if (chapter && chapter->trashedAt == 0)
            return QDateTime::fromMSecsSinceEpoch(chapter->updatedAt).toString(QStringLiteral("MM.dd"))
                + QStringLiteral(" 更新：") + chapter->title;
    }
    return QStringLiteral("没有最近码字章节，赶快去更新吧！");
}
