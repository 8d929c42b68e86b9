/*
 * Reads books from the writer database and hands changes to the sync manager as attribute changes
 * on the book's document. Changes to one book fetch its document, stop quietly if there is none,
 * then modify only the attributes concerned. Changes to several books fetch the documents together
 * and pass one attribute list per document. Trashing only stamps a time on the book; listing the
 * trash is what later deletes expired books for good.
 */
#include "module/book/book_manager.h"

#include "module/book/attr_values.h"
#include "module/book/bookshelf_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book.h"
#include "tool/log/common_log.h"
#include "tool/time/app_clock.h"
#include "util/global_slate.h"

// The clock is not owned and must outlive the manager; null selects the system clock.
BookManager::BookManager(const AppClock *clock)
    : _clock(clock ? clock : AppClock::system())
{ }

QCoro::Task<DocumentSpecialClient> BookManager::create(QString name, FileValue cover, QString intro)
{
    // Place 0 is the shelf itself. With a largest sort of 500 the new book gets 600; with none it
    // gets 100.
    const std::int64_t largest = bookshelfManager().getBookPlaceMaxSort(0);
    // Zeros carry meaning: group 0 puts the book on the shelf, and a trash time of 0 marks it as
    // live.
    QList<DocumentAttrPtr> attrs {
        attr_values::of(DocBook::markGroupId(), 0),
        attr_values::of(DocBook::markWriteChapterId(), 0),
        attr_values::of(DocBook::markName(), name),
        attr_values::of(DocBook::markCover(), cover),
        attr_values::of(DocBook::markIntro(), intro),
        attr_values::of(DocBook::markQuickInput(), QString()),
        attr_values::of(DocBook::markFee(), 0),
        attr_values::of(DocBook::markSort(), largest + 100),
        attr_values::of(DocBook::markTrashedAt(), 0),
        attr_values::of(DocBook::markCreatedAt(), _clock->nowMs()),
    };
    auto creating = syncManager().createDocument(std::move(attrs), EmergencyLevel::important);
    DocumentSpecialClient record = co_await std::move(creating);
    co_return record;
}

QCoro::Task<> BookManager::modifyInfo(std::int64_t bookId, std::optional<QString> name,
    std::optional<FileValue> cover, std::optional<QString> intro)
{
    // An empty text is a given value and is written, so an empty intro clears the old one; only a
    // missing optional leaves the attribute alone.
    QList<DocumentAttrPtr> attrs;
    if (name)
        attrs.append(attr_values::of(DocBook::markName(), *name));
    if (cover)
        attrs.append(attr_values::of(DocBook::markCover(), *cover));
    if (intro)
        attrs.append(attr_values::of(DocBook::markIntro(), *intro));
    if (attrs.isEmpty())
        co_return;
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    auto modifying = syncManager().modifyDocument(*record, std::move(attrs));
    co_await std::move(modifying);
}

QCoro::Task<> BookManager::modifyFee(std::int64_t bookId, std::int64_t fee)
{
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    auto modifying = syncManager().modifyDocument(*record, {attr_values::of(DocBook::markFee(), fee)});
    co_await std::move(modifying);
}

std::int64_t BookManager::getFee(std::int64_t bookId) const
{
    return bookDao().getBookFee(bookId);
}

QStringList BookManager::getQuickInputs(std::int64_t bookId) const
{
    return parseQuickInputs(bookDao().getBookQuickInput(bookId));
}

QStringList BookManager::parseQuickInputs(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return {};
    // Empty parts are kept: "a;;b" gives three phrases, the middle one empty. Empty text is
    // handled above because splitting it would give one empty phrase instead of none.
    return stored->split(QLatin1Char(';'));
}

QCoro::Task<> BookManager::modifyQuickInput(std::int64_t bookId, QStringList phrases)
{
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    // Phrases must be free of the separator: "a;b" stored as one phrase reads back as two. An
    // empty list becomes empty text, which parseQuickInputs turns back into no phrases.
    auto modifying = syncManager().modifyDocument(
        *record, {attr_values::of(DocBook::markQuickInput(), phrases.join(QLatin1Char(';')))});
    co_await std::move(modifying);
}

std::optional<std::pair<QString, std::int64_t>> BookManager::getBookQuickInputFee(std::int64_t bookId) const
{
    return bookDao().getBookQuickInputFee(bookId);
}

std::optional<BookPo> BookManager::getBook(std::int64_t bookId) const
{
    return bookDao().getBook(bookId);
}

std::optional<BookInfoVo> BookManager::getBookInfo(std::int64_t bookId) const
{
    return bookDao().getBookInfoVo(bookId);
}

BookStatVo BookManager::getBookStatVo(std::int64_t bookId) const
{
    return bookDao().getBookStatVo(bookId);
}

QCoro::Task<std::optional<BookFigures>> BookManager::readBookFigures(std::int64_t bookId) const
{
    // The job captures only the id and reads through the connection it is given; bookDao() would
    // reach for the UI thread's database from a pool thread.
    auto job = [bookId](SqliteDatabase &db) -> std::optional<BookFigures> {
        BookDao books(db);
        const std::optional<std::pair<QString, std::int64_t>> quick = books.getBookQuickInputFee(bookId);
        if (!quick)
            return std::nullopt;
        return BookFigures {quick->first, quick->second, books.getBookWords(bookId)};
    };
    auto reading = readInBackground(std::move(job), &ChapterManager::contentsPool());
    const std::optional<BookFigures> figures = co_await std::move(reading);
    co_return figures;
}

QCoro::Task<QList<BookTrashVo>> BookManager::getBookTrashVos()
{
    BookDao books = bookDao();
    const QList<BookTrashVo> trash = books.listBookTrashVo();
    const QHash<std::int64_t, std::int64_t> words = books.calcBookWordsTrash();
    const std::int64_t now = _clock->nowMs();
    QList<BookTrashVo> kept;
    QList<std::int64_t> expired;
    for (BookTrashVo book : trash) {
        // A trash time too far ahead of this machine's clock gives no usable age, so the book gets
        // a fixed 30 days and can't count as expired on this pass.
        if (ChapterManager::isTrashDateAhead(book.trashedAt, now)) {
            CommonLog::logWarn(QStringLiteral("书籍%1的删除时间%2远在本机时间%3之后，不按此计算过期")
                                   .arg(book.id)
                                   .arg(book.trashedAt)
                                   .arg(now));
            book.days = 30;
        } else {
            book.days = ChapterManager::trashDaysLeft(book.trashedAt, now);
        }
        // Fewer than 1 day left means expired: a book with 1 day is still listed, one with 0 is
        // collected for deletion and left out of the result.
        if (book.days < 1) {
            expired.append(book.id);
            continue;
        }
        book.setTotalWords(words.value(book.id, 0));
        kept.append(book);
    }
    // The deletion is awaited before the list is returned, so an exception thrown there fails the
    // whole listing.
    if (!expired.isEmpty()) {
        auto deleting = remove(expired);
        co_await std::move(deleting);
    }
    co_return kept;
}

QCoro::Task<> BookManager::trash(QList<std::int64_t> bookIds)
{
    auto asking = syncManager().getDocumentClients(bookIds);
    QList<DocumentClient> records = co_await std::move(asking);
    // One time for the whole batch, so books trashed together carry the same time and expire
    // together.
    const std::int64_t stamp = _clock->nowMs();
    QList<QList<DocumentAttrPtr>> lists;
    for (qsizetype i = 0; i < records.size(); ++i)
        lists.append({attr_values::of(DocBook::markTrashedAt(), stamp)});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> BookManager::recover(std::int64_t bookId)
{
    // The group is not rewritten, so the book returns to where it was; only its sort changes, to
    // place it last. Without a stored group the shelf's largest sort is used.
    const std::int64_t groupId = bookDao().getGroupIdByBookId(bookId).value_or(0);
    const std::int64_t largest = bookshelfManager().getBookPlaceMaxSort(groupId);
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    auto modifying = syncManager().modifyDocument(*record,
        {attr_values::of(DocBook::markTrashedAt(), 0), attr_values::of(DocBook::markSort(), largest + 100)});
    co_await std::move(modifying);
}

QCoro::Task<> BookManager::remove(QList<std::int64_t> bookIds)
{
    auto deleting = syncManager().deleteDocuments(std::move(bookIds));
    co_await std::move(deleting);
}

QCoro::Task<> BookManager::moveToGroup(QList<std::int64_t> bookIds, std::int64_t groupId)
{
    const std::int64_t largest = bookshelfManager().getBookPlaceMaxSort(groupId);
    auto asking = syncManager().getDocumentClients(bookIds);
    QList<DocumentClient> records = co_await std::move(asking);
    QList<QList<DocumentAttrPtr>> lists;
    // Sorts are spaced by 100 from the largest one: with 300 there, three books get 400, 500 and
    // 600.
    for (qsizetype i = 0; i < records.size(); ++i)
        lists.append({attr_values::of(DocBook::markGroupId(), groupId),
            attr_values::of(DocBook::markSort(), largest + 100 * (i + 1))});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> BookManager::onGroupDissolve(std::int64_t groupId)
{
    // Finds the books by their own group id, so the group itself need not exist any more. Once
    // they have been moved, a repeated report finds none and ends here.
    const QList<std::int64_t> books = bookDao().listIdByGroupId(groupId);
    if (books.isEmpty())
        co_return;
    auto moving = moveToGroup(books, 0);
    co_await std::move(moving);
}

QCoro::Task<> BookManager::modifySort(QList<std::int64_t> bookIds, QList<std::int64_t> sorts)
{
    auto asking = syncManager().getDocumentClients(bookIds);
    QList<DocumentClient> records = co_await std::move(asking);
    QList<QList<DocumentAttrPtr>> lists;
    for (const std::int64_t sort : std::as_const(sorts))
        lists.append({attr_values::of(DocBook::markSort(), sort)});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> BookManager::modifyLastWriteChapter(std::int64_t bookId, std::int64_t chapterId)
{
    // Skips the sync change when the stored chapter is already this one, so returning to the same
    // chapter costs only a read.
    if (bookDao().getWriteChapterIdByBookId(bookId) == chapterId)
        co_return;
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return;
    auto modifying
        = syncManager().modifyDocument(*record, {attr_values::of(DocBook::markWriteChapterId(), chapterId)});
    co_await std::move(modifying);
}

BookManager &bookManager()
{
    static GlobalSlate::Lazy<BookManager> manager("bookManager()");
    return manager.get();
}
