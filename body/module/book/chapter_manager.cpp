/*
 * Reads and changes the chapters of a book. Simple reads go through chapterDao(); the heavier ones
 * run as jobs on background pools and build their own DAOs on the database handed to them. Changes
 * are written as attribute lists and given to the sync manager, which creates, modifies or deletes
 * the matching documents. History versions live in files: their writes share one serial pool, and
 * a chapter record is pointed at a file after the version is in it. Creating in, importing into or
 * moving to a volume first passes requireLiveVolume, and listing the trash is what starts the
 * deletion of expired chapters.
 */
#include "module/book/chapter_manager.h"

#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "entity/vo/volume_vo.h"
#include "module/account/master.h"
#include "module/book/attr_values.h"
#include "module/book/chapter_history.h"
#include "module/book/owner_refusal.h"
#include "module/book/volume_manager.h"
#include "module/helper/setting_helper.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/content_element_cleaning.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/task_manager.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/tasks/serial_pool.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/novel/writes.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

// The LL suffix keeps this and the two products below in 64 bits: 30 days are 2,592,000,000 ms,
// which no longer fits a signed 32-bit int.
constexpr std::int64_t dayMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t trashKeepMs = 30 * dayMs;
constexpr std::int64_t trustedAheadMs = 365 * dayMs;

// Both branches fill the same content attribute; `clean` only picks the attribute class that
// carries the text.
DocumentAttrPtr contentValue(const QString &content, bool clean)
{
    if (clean)
        return std::make_shared<ChapterContentElementCleaning>(
            DocBookChapter::markContent(), QVariant(content));
    return attr_values::of(DocBookChapter::markContent(), content);
}

// The title the chapter-name format gives a chapter that follows no numbered one.
QString formatTitle()
{
    // Used by createNewChapter when no title was given and none could be derived from a reference
    // chapter. Any setting other than 2, 3 or 4 ends in the default form.
    switch (hGetChapterNameFormat()) {
    case 2:
        return QStringLiteral("第1章");
    case 3:
        return QStringLiteral("1章");
    case 4:
        return QStringLiteral("1 ");
    default:
        return QStringLiteral("第一章");
    }
}

// One thread for every history file write, so the versions of one file land in the order they were
// made; a history file may hold many long versions, which the UI thread does not wait on.
QThreadPool &historyWriter()
{
    // Created on the first call and not deleted here, so a job still queued at exit does not meet
    // a destroyed pool object.
    static QThreadPool *pool = newSerialPool();
    return *pool;
}

// The time read on the UI thread, for the history writer.
class FixedClock final : public AppClock
{
public:
    explicit FixedClock(qint64 ms)
        : _ms(ms)
    { }
    qint64 nowMs() const override { return _ms; }

private:
    // In milliseconds. makeChapterHistory divides by 1000, so the stamp is the moment the version
    // was asked for, however long the job waited in the queue.
    qint64 _ms;
};

// With `forceAtSize`, the version is forced only while the file still has that size (it holds just
// what the similarity check read); otherwise the check runs again on what the file holds now.
QCoro::Task<std::optional<QString>> addHistoryVersion(QString file, QString text, qint64 count, bool force,
    qint64 nowMs, std::optional<qint64> forceAtSize = std::nullopt)
{
    // The job owns copies of everything it needs, because it runs on the writer thread, possibly
    // after other queued versions.
    auto job = [file, text, count, force, nowMs, forceAtSize] {
        const FixedClock clock(nowMs);
        // The size is read inside the job, after earlier queued writes are done. With forceAtSize
        // 5000, a file of 5000 bytes gets the version unchecked, while one of 5300 has gained
        // something since the check and goes through the similarity test again.
        const bool forced = force && (!forceAtSize || QFileInfo(file).size() == *forceAtSize);
        return makeChapterHistory(file, text, count, forced, &clock);
    };
    auto writing = runInBackground(std::move(job), &historyWriter());
    std::optional<QString> written = co_await std::move(writing);
    co_return written;
}

// Whether an unforced version of `text` would be kept; the stored file is only read, unless `known`
// still holds its newest version.
QCoro::Task<ChapterHistoryGate> historyWanted(
    QString file, QString text, std::optional<ChapterHistoryLatest> known)
{
    // Runs on the writer's thread although it only reads, so it sees the versions queued before it
    // and not a state between two writes.
    auto job = [file, text, known] { return chapterHistoryGate(file, text, known); };
    auto asking = runInBackground(std::move(job), &historyWriter());
    ChapterHistoryGate gate = co_await std::move(asking);
    co_return gate;
}

QCoro::Task<> emptyHistoryFile(QString file)
{
    // Queued behind the pending versions, so a version asked for earlier cannot land in the file
    // after it was emptied.
    auto job = [file] { resetChapterHistoryFile(file); };
    auto writing = runInBackground(std::move(job), &historyWriter());
    co_await std::move(writing);
}

QCoro::Task<> loggedExpiry(QCoro::Task<> task, std::int64_t bookId)
{
    // The deletion has no caller waiting for it, so its failure ends here as a warning. bookId
    // serves the message only.
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        CommonLog::logWarn(QStringLiteral("回收站过期章节删除失败(book:%1)：%2")
                               .arg(bookId)
                               .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace

// Throws unless chapters may be put into this volume. The book is checked first, also for volume
// 0, which means directly in the book.
void ChapterManager::requireLiveVolume(std::int64_t bookId, std::int64_t volumeId) const
{
    requireLiveBook(bookId);
    if (volumeId == 0)
        return;
    const std::optional<BookVolumePo> volume = volumeDao().getVolume(volumeId);
    // A volume that belongs to another book is reported just like a missing one, so a mismatched
    // pair of ids cannot place a chapter across books.
    if (!volume || volume->bookId != bookId)
        throw AppException(QStringLiteral("分卷不存在或已被删除"));
    if (volume->trashedAt != 0)
        throw AppException(QStringLiteral("分卷已在回收站中，请先恢复分卷"));
}

// The clock is borrowed, not owned: one passed in must outlive the manager. Null selects the
// system clock.
ChapterManager::ChapterManager(const AppClock *clock)
    : _clock(clock ? clock : AppClock::system())
{ }

std::int64_t ChapterManager::nowMs() const
{
    return _clock->nowMs();
}

std::optional<std::int64_t> ChapterManager::getNextId(
    std::int64_t bookId, std::int64_t volumeId, std::int64_t sort) const
{
    return chapterDao().getNextId(bookId, volumeId, sort);
}

std::optional<std::int64_t> ChapterManager::getPreviousId(
    std::int64_t bookId, std::int64_t volumeId, std::int64_t sort) const
{
    return chapterDao().getPreviousId(bookId, volumeId, sort);
}

std::optional<BookChapterPo> ChapterManager::getChapter(std::int64_t id) const
{
    return chapterDao().getChapter(id);
}

std::optional<BookChapterPo> ChapterManager::getChapterIgnoreTrashed(std::int64_t id) const
{
    return chapterDao().getChapterIgnoreTrashed(id);
}

std::optional<ChapterDetailVo> ChapterManager::getChapterDetail(std::int64_t id) const
{
    return chapterDao().getChapterDetail(id);
}

std::optional<QString> ChapterManager::getChapterContent(std::int64_t id) const
{
    return chapterDao().getContentByChapterId(id);
}

QString ChapterManager::getChapterContentOpt(std::int64_t id) const
{
    // The fallback is a message to display and looks like ordinary content to the caller. Code
    // that must tell a failed read from real text needs getChapterContent, which answers none.
    return chapterDao().getContentByChapterId(id).value_or(QStringLiteral("加载章节内容失败"));
}

std::optional<QList<ChapterBodyVo>> ChapterManager::getBodyByChapterIds(const QList<std::int64_t> &ids) const
{
    return chapterDao().getBodyByChapterIds(ids);
}

QList<std::shared_ptr<ContentsChapterVo>> ChapterManager::getContentsChapterVos(std::int64_t bookId) const
{
    return chapterDao().listAllContentsChapterVos(bookId);
}

QList<std::shared_ptr<ContentsChapterSortVo>> ChapterManager::getContentsChapterSortVos(
    std::int64_t bookId) const
{
    return chapterDao().listAllContentsChapterSortVos(bookId);
}

QList<std::shared_ptr<ContentsChapterWithSyncVo>> ChapterManager::getContentsChapterWithSyncVos(
    std::int64_t bookId) const
{
    return chapterDao().listAllContentsChapterWithSyncVos(bookId);
}

QCoro::Task<ChapterOpening> ChapterManager::readChapterOpening(std::int64_t id) const
{
    // The database is chosen as the read starts; an account switch before the result is used
    // shows in the uid.
    const std::int64_t uid = WriterDatabaseUi::db().uid();
    // The job uses the database it is handed and builds its DAOs on it, rather than calling
    // chapterDao() from the pool thread.
    auto job = [id](SqliteDatabase &db) {
        ChapterOpening opening;
        opening.detail = ChapterDao(db).getChapterDetail(id);
        const QList<DocumentClient> records = WriterDocumentBasicDao(db).queryById({id});
        // Without a stored document `record` keeps its initial value, and the detail is still
        // returned.
        if (!records.isEmpty())
            opening.record = records.first();
        return opening;
    };
    auto reading = readInBackground(std::move(job), &chapterPool());
    ChapterOpening opening = co_await std::move(reading);
    opening.uid = uid;
    co_return opening;
}

QCoro::Task<ContentsRows> ChapterManager::readContentsRows(
    std::int64_t bookId, bool withSync, std::function<void(ContentsRows &)> shape) const
{
    // `shape` runs on the pool thread as part of the read, so it may rework the rows but must not
    // touch anything that belongs to the UI thread.
    auto job = [bookId, withSync, shape = std::move(shape)](SqliteDatabase &db) {
        // Both lists from one snapshot: a save landing between them cannot split the tree.
        ContentsRows rows;
        rows.volumes = VolumeDao(db).listAllContentsVolumeVos(bookId);
        ChapterDao chapters(db);
        // The same field takes either listing: rows with sync information, or the plain ones when
        // the caller has no use for it.
        rows.chapters = withSync ? chapters.listAllContentsChapterWithSyncVos(bookId)
                                 : chapters.listAllContentsChapterRows(bookId);
        // Calling an empty std::function throws, so a caller without a shaping step may pass an
        // empty one.
        if (shape)
            shape(rows);
        return rows;
    };
    auto reading = readInBackground(std::move(job), &contentsPool());
    ContentsRows rows = co_await std::move(reading);
    co_return rows;
}

QCoro::Task<QHash<std::int64_t, ChapterSyncState>> ChapterManager::readUnsyncedStates(
    std::int64_t bookId) const
{
    auto job = [bookId](SqliteDatabase &db) { return ChapterDao(db).listUnsyncedChapterStates(bookId); };
    auto reading = readInBackground(std::move(job), &contentsPool());
    QHash<std::int64_t, ChapterSyncState> states = co_await std::move(reading);
    co_return states;
}

namespace {

// A pool whose threads stay for the program's life (made once, never freed).
QThreadPool *lastingPool(int threads)
{
    auto *made = new QThreadPool;
    made->setMaxThreadCount(threads);
    // A negative timeout tells Qt to keep idle threads. It is set before the pool is handed out
    // because it applies only to threads started afterwards.
    made->setExpiryTimeout(-1);
    return made;
}

} // namespace

QThreadPool &ChapterManager::chapterPool()
{
    // One thread, so chapter openings are read in the order they were asked for; being apart from
    // contentsPool, they do not queue behind long contents listings.
    static QThreadPool *pool = lastingPool(1);
    return *pool;
}

// Blocks the calling thread until both pools have run out of jobs. History file work sits on
// historyWriter() and is not waited for.
void ChapterManager::waitForReads()
{
    contentsPool().waitForDone();
    chapterPool().waitForDone();
}

QThreadPool &ChapterManager::contentsPool()
{
    // With two threads two listings may run at once, so a later request can finish before an
    // earlier one.
    static QThreadPool *pool = lastingPool(2);
    return *pool;
}

QCoro::Task<std::optional<WritingChapter>> ChapterManager::readWritingChapter(std::int64_t bookId) const
{
    auto job = [bookId](SqliteDatabase &db) { return chooseWritingChapter(db, bookId); };
    auto reading = readInBackground(std::move(job));
    const std::optional<WritingChapter> chosen = co_await std::move(reading);
    co_return chosen;
}

// Picks the chapter to open for writing: the one the book remembers, if it can still be read and
// belongs to this book, else the first in contents order. It touches no manager state and works on
// the given database, which lets readWritingChapter run it in a background job.
std::optional<WritingChapter> ChapterManager::chooseWritingChapter(SqliteDatabase &db, std::int64_t bookId)
{
    if (const std::optional<BookPo> book = BookDao(db).getBook(bookId); book && book->writeChapterId > 0) {
        const std::optional<BookChapterPo> last = ChapterDao(db).getChapter(book->writeChapterId);
        // A remembered id that now points into another book is ignored, and the search by order
        // below takes over.
        if (last && last->bookId == bookId)
            return WritingChapter {last->id, last->volumeId};
    }
    const auto chapters = ChapterDao(db).listAllContentsChapterVos(bookId);
    const auto volumes = VolumeDao(db).listAllContentsVolumeVos(bookId);
    // The first listed chapter outside volumes. It competes with the volumes by sort, since both
    // share one numbering on the top level; this relies on the lists arriving in display order.
    std::shared_ptr<ContentsChapterVo> top;
    for (const auto &chapter : chapters) {
        if (chapter->volumeId == 0) {
            top = chapter;
            break;
        }
    }
    std::shared_ptr<ContentsChapterVo> first;
    for (const auto &volume : volumes) {
        // Say the top chapter has sort 200 and the volumes 100 and 300. A chapter in volume 100
        // wins; if that volume is empty, the loop reaches 300 and the top chapter is taken. An
        // equal sort favours the top chapter.
        if (top && top->sort <= volume->sort) {
            first = top;
            break;
        }
        for (const auto &chapter : chapters) {
            if (chapter->volumeId == volume->id) {
                first = chapter;
                break;
            }
        }
        // Ends at the first volume that has a chapter; empty volumes are passed over.
        if (first)
            break;
    }
    // Reached when the book has no volumes or none of them gave a chapter before the loop ran out,
    // as with one empty volume at 100 and a top chapter at 200. Chapters whose volume is not in
    // the list count here too.
    if (!first) {
        for (const auto &chapter : chapters) {
            const bool inVolume = std::any_of(volumes.cbegin(), volumes.cend(),
                [&chapter](const auto &volume) { return volume->id == chapter->volumeId; });
            if (!inVolume) {
                first = chapter;
                break;
            }
        }
    }
    // The book has no listed chapter at all.
    if (!first)
        return std::nullopt;
    return WritingChapter {first->id, first->volumeId};
}

// The stream is handed a function that fetches a DAO instead of a DAO itself. That function holds
// `this`, so the manager must outlive the stream. The empty volume id searches the whole book.
std::unique_ptr<ChapterSearchStream> ChapterManager::searchByBookId(
    std::int64_t bookId, const QString &keyword, const QString &highlightPrefix) const
{
    taskMainTrigger(TaskManager::Task::useGlobalSearch);
    return std::make_unique<ChapterSearchStream>(
        ChapterSearchStream::Query {keyword, bookId, std::nullopt, highlightPrefix},
        [this] { return chapterDao(); });
}

// Differs from searchByBookId only in the volume id that narrows the query; the stream depends on
// the manager in the same way.
std::unique_ptr<ChapterSearchStream> ChapterManager::searchByVolumeId(
    std::int64_t bookId, std::int64_t volumeId, const QString &keyword, const QString &highlightPrefix) const
{
    taskMainTrigger(TaskManager::Task::useGlobalSearch);
    return std::make_unique<ChapterSearchStream>(
        ChapterSearchStream::Query {keyword, bookId, volumeId, highlightPrefix},
        [this] { return chapterDao(); });
}

// Places a chapter after the anchor, or at the end of the volume when there is none, and fills
// whatever the caller left out: the title from the neighbour, the times from the clock.
QCoro::Task<DocumentSpecialClient> ChapterManager::createNewChapter(std::int64_t bookId,
    std::int64_t volumeId, std::optional<QString> title, QString content, bool clean, std::int64_t wordCount,
    NewChapterOptions options)
{
    requireLiveVolume(bookId, volumeId);
    ChapterDao chapters = chapterDao();
    const std::optional<BookChapterPo> reference = options.anchorChapterId
        ? chapters.getChapterTitleSortInAnchorByBookIdChapterId(bookId, *options.anchorChapterId)
        : chapters.getChapterTitleSortInEndByBookIdVolumeId(bookId, volumeId);
    // At the end, steps of 100 leave gaps; after an anchor the chapter takes the next number in
    // the gap. With a reference at 300 the new sort is 400 at the end but 301 behind an anchor.
    // Without a reference it is 100.
    const std::int64_t step = options.anchorChapterId ? 1 : 100;
    std::int64_t sort = reference ? reference->sort + step : 100;
    // A given title is kept even when empty. Otherwise the title following the reference's is
    // tried, and the configured first title is used when there is no reference or its title has no
    // successor.
    if (!title) {
        title = reference ? Writes::chapterTitleOrderly(reference->title) : std::nullopt;
        if (!title)
            title = formatTitle();
    }
    // Top-level chapters are ordered together with the volumes, so the new one must also pass the
    // last volume. If the chapters suggest 400 and the last volume sits at 500, the result is 600,
    // or 501 with an anchor. The >= also rules out a tie.
    if (volumeId == 0) {
        const std::int64_t volumeEnd = volumeDao().getEndSortByBookId(bookId);
        if (volumeEnd >= sort)
            sort = volumeEnd + step;
    }
    // Read once, so a new chapter has equal creation and update times.
    const std::int64_t now = options.now.value_or(nowMs());
    // Every field gets a value from the start, including those without a choice yet: cursor -1, an
    // empty history file and trashedAt 0, which stands for not in the trash.
    QList<DocumentAttrPtr> attrs {
        attr_values::of(DocBookChapter::markBookId(), bookId),
        attr_values::of(DocBookChapter::markVolumeId(), volumeId),
        attr_values::of(DocBookChapter::markTitle(), *title),
        contentValue(content, clean),
        attr_values::of(DocBookChapter::markWordCount(), wordCount),
        attr_values::of(DocBookChapter::markInputCursor(), options.inputCursor.value_or(-1)),
        attr_values::of(DocBookChapter::markHistory(), options.history.value_or(FileValue {})),
        attr_values::of(DocBookChapter::markSort(), sort),
        attr_values::of(DocBookChapter::markTrashedAt(), 0),
        attr_values::of(DocBookChapter::markCreatedAt(), now),
        attr_values::of(DocBookChapter::markUpdatedAt(), now),
    };
    auto creating = syncManager().createDocument(std::move(attrs), EmergencyLevel::important);
    DocumentSpecialClient record;
    // A failure inside the sync manager surfaces at the co_await, so that is what the try
    // encloses. Only ArgumentError goes to raiseOwnerRefusal; other exceptions reach the caller
    // unchanged.
    try {
        record = co_await std::move(creating);
    } catch (const ArgumentError &error) {
        raiseOwnerRefusal(error);
    }
    co_return record;
}

QCoro::Task<DocumentSpecialClient> ChapterManager::createEmptyChapter(
    std::int64_t bookId, std::int64_t volumeId, std::optional<std::int64_t> anchorChapterId)
{
    NewChapterOptions options;
    options.anchorChapterId = anchorChapterId;
    // With no title passed, createNewChapter derives one from the anchor or the last chapter.
    auto creating = createNewChapter(bookId, volumeId, std::nullopt, QString(), false, 0, options);
    DocumentSpecialClient record = co_await std::move(creating);
    co_return record;
}

QCoro::Task<QList<DocumentSpecialClient>> ChapterManager::createChaptersByImport(
    std::int64_t bookId, std::int64_t volumeId, QList<QList<DocumentAttrPtr>> attrLists)
{
    requireLiveVolume(bookId, volumeId);
    // Read once before the loop; the sorts below are counted from it. With a maximum of 500, three
    // chapters get 600, 700 and 800 in the order of attrLists.
    const std::int64_t end = volumeManager().getMaxSort(bookId, volumeId);
    for (qsizetype i = 0; i < attrLists.size(); ++i) {
        // Book, volume and sort are supplied here for each list; title, content, times and the
        // rest have to be in the caller's list already.
        attrLists[i].append(attr_values::of(DocBookChapter::markBookId(), bookId));
        attrLists[i].append(attr_values::of(DocBookChapter::markVolumeId(), volumeId));
        attrLists[i].append(attr_values::of(DocBookChapter::markSort(), end + 100 * (i + 1)));
    }
    auto creating = syncManager().createDocuments(std::move(attrLists));
    QList<DocumentSpecialClient> records;
    try {
        records = co_await std::move(creating);
    } catch (const ArgumentError &error) {
        raiseOwnerRefusal(error);
    }
    co_return records;
}

// Sends only the fields set in the edit, plus the update time, as one document change. A history
// version is written first, so if that fails the exception leaves before the record is touched.
QCoro::Task<DocumentSpecialClient> ChapterManager::modifyChapter(DocumentClient record, ChapterEdit edit)
{
    QList<DocumentAttrPtr> attrs;
    // An empty title is replaced with a placeholder here, whereas modifyTitle stores what it is
    // given.
    if (edit.title)
        attrs.append(attr_values::of(
            DocBookChapter::markTitle(), edit.title->isEmpty() ? QStringLiteral("未命名章节") : *edit.title));
    if (edit.content) {
        attrs.append(contentValue(*edit.content, edit.clean));
    }
    // Starts with a history file the caller has already written. A version added below takes its
    // place; if the similarity check refuses the new version, this one still stands.
    std::optional<FileValue> history = edit.writtenHistory;
    if (edit.content && edit.historyFile) {
        // historyContent names a different text to preserve, and naming it also forces the
        // version. Without it the new content itself is offered and may be refused as too close to
        // the latest one.
        const bool force = edit.historyContent.has_value();
        auto writing
            = writeHistoryVersion(*edit.historyFile, edit.historyContent.value_or(*edit.content), force);
        std::optional<FileValue> written = co_await std::move(writing);
        if (written)
            history = std::move(written);
    }
    if (history)
        attrs.append(attr_values::of(DocBookChapter::markHistory(), *history));
    if (edit.wordCount)
        attrs.append(attr_values::of(DocBookChapter::markWordCount(), *edit.wordCount));
    if (edit.inputCursor)
        attrs.append(attr_values::of(DocBookChapter::markInputCursor(), *edit.inputCursor));
    attrs.append(attr_values::of(DocBookChapter::markUpdatedAt(), edit.updatedAt));
    // An edit goes out at writer level unless normalUrgency is set; then no level is passed and
    // the sync manager's own choice applies.
    const std::optional<EmergencyLevel> level
        = edit.normalUrgency ? std::nullopt : std::optional<EmergencyLevel>(EmergencyLevel::writer);
    auto modifying = syncManager().modifyDocument(std::move(record), std::move(attrs), level);
    DocumentSpecialClient result = co_await std::move(modifying);
    co_return result;
}

QCoro::Task<> ChapterManager::modifyTitle(std::int64_t chapterId, QString title)
{
    auto asking = syncManager().getDocumentClient(chapterId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        throw AppException(QStringLiteral("章节不存在或已被删除"));
    // Changes the title alone; the chapter's update time stays as it was.
    auto modifying
        = syncManager().modifyDocument(*record, {attr_values::of(DocBookChapter::markTitle(), title)});
    co_await std::move(modifying);
}

// Renumbers a whole contents tree from the order of its rows and saves only what differs. The row
// objects are brought up to date in place while the changes are collected, before anything is
// saved.
QCoro::Task<> ChapterManager::modifyChapterSort(QList<ContentsVoPtr> rows)
{
    struct Change
    {
        std::int64_t id;
        std::int64_t sort;
        // Set only when the chapter changes volume. It is optional because 0 is a real target: out
        // of any volume.
        std::optional<std::int64_t> volumeId;
    };
    QList<Change> volumes;
    QList<Change> chapters;
    // Counts volumes and top-level chapters together: a chapter, a volume and another chapter
    // become 100, 200 and 300.
    std::int64_t place = 0;
    for (const ContentsVoPtr &row : std::as_const(rows)) {
        if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(row.get())) {
            const std::int64_t sort = ++place * 100;
            if (volume->sort != sort) {
                volume->sort = sort;
                volumes.append({volume->id, sort, std::nullopt});
            }
            // Restarts in each volume, so sorts inside a volume are independent of the top level.
            std::int64_t number = 0;
            for (const ContentsVoPtr &inner : std::as_const(volume->chapters)) {
                auto *chapter = dynamic_cast<ContentsChapterSortVo *>(inner.get());
                if (!chapter)
                    continue;
                const std::int64_t chapterSort = ++number * 100;
                // A chapter dragged here may already carry the right number, so a change of volume
                // alone must count as a change as well.
                const bool moved = chapter->volumeId != volume->id;
                if (chapter->sort != chapterSort || moved) {
                    chapter->sort = chapterSort;
                    chapters.append(
                        {chapter->id, chapterSort, moved ? std::optional(volume->id) : std::nullopt});
                    chapter->volumeId = volume->id;
                }
            }
        } else if (auto *chapter = dynamic_cast<ContentsChapterSortVo *>(row.get());
                   chapter && !chapter->parent) {
            // Reached only by chapter rows without a parent. One that has a parent was numbered
            // through its volume's own list, and counting it here would give it a top-level place.
            const std::int64_t sort = ++place * 100;
            const bool moved = chapter->volumeId != 0;
            if (chapter->sort != sort || moved) {
                chapter->sort = sort;
                chapters.append({chapter->id, sort, moved ? std::optional<std::int64_t>(0) : std::nullopt});
                chapter->volumeId = 0;
            }
        }
    }
    // An order that matches the stored one causes no document change at all.
    if (volumes.isEmpty() && chapters.isEmpty())
        co_return;
    QList<std::int64_t> volumeIds;
    for (const Change &change : std::as_const(volumes))
        volumeIds.append(change.id);
    QList<std::int64_t> chapterIds;
    for (const Change &change : std::as_const(chapters))
        chapterIds.append(change.id);
    // Records and attribute lists are matched by position, so both are built volumes first, then
    // chapters, in the order the changes were found. Reordering one side would give documents each
    // other's sorts.
    QList<DocumentClient> records;
    if (!volumeIds.isEmpty()) {
        auto asking = syncManager().getDocumentClients(volumeIds);
        records = co_await std::move(asking);
    }
    if (!chapterIds.isEmpty()) {
        auto asking = syncManager().getDocumentClients(chapterIds);
        const QList<DocumentClient> chapterRecords = co_await std::move(asking);
        records.append(chapterRecords);
    }
    QList<QList<DocumentAttrPtr>> lists;
    for (const Change &change : std::as_const(volumes))
        lists.append({attr_values::of(DocBookVolume::markSort(), change.sort)});
    for (const Change &change : std::as_const(chapters)) {
        QList<DocumentAttrPtr> attrs {attr_values::of(DocBookChapter::markSort(), change.sort)};
        if (change.volumeId)
            attrs.append(attr_values::of(DocBookChapter::markVolumeId(), *change.volumeId));
        lists.append(attrs);
    }
    // Volumes and chapters go out in one call, so the new order is submitted as a single change.
    auto modifying
        = syncManager().modifyDocuments(std::move(records), std::move(lists), EmergencyLevel::writer);
    try {
        co_await std::move(modifying);
    } catch (const ArgumentError &error) {
        raiseOwnerRefusal(error);
    }
}

QCoro::Task<> ChapterManager::moveToVolume(
    std::int64_t bookId, QList<std::int64_t> chapterIds, std::int64_t volumeId)
{
    requireLiveVolume(bookId, volumeId);
    // The moved chapters go behind everything in the target. With a maximum of 400, two chapters
    // get 500 and 600, in the order of their records.
    const std::int64_t end = volumeManager().getMaxSort(bookId, volumeId);
    auto asking = syncManager().getDocumentClients(chapterIds);
    QList<DocumentClient> records = co_await std::move(asking);
    QList<QList<DocumentAttrPtr>> lists;
    for (qsizetype i = 0; i < records.size(); ++i)
        lists.append({attr_values::of(DocBookChapter::markVolumeId(), volumeId),
            attr_values::of(DocBookChapter::markSort(), end + 100 * (i + 1))});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    try {
        co_await std::move(modifying);
    } catch (const ArgumentError &error) {
        raiseOwnerRefusal(error);
    }
}

QCoro::Task<> ChapterManager::trashChapter(std::int64_t chapterId)
{
    auto asking = syncManager().getDocumentClient(chapterId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        throw AppException(QStringLiteral("章节不存在或已被删除"));
    // Only the trash time is set. The chapter keeps its volume and sort, so recovering it needs no
    // more than a reset to 0.
    auto modifying
        = syncManager().modifyDocument(*record, {attr_values::of(DocBookChapter::markTrashedAt(), nowMs())});
    co_await std::move(modifying);
}

QCoro::Task<> ChapterManager::trashChapters(QList<std::int64_t> chapterIds)
{
    // One stamp for the whole batch, so the chapters show the same days left and expire together.
    const std::int64_t stamp = nowMs();
    auto asking = syncManager().getDocumentClients(chapterIds);
    QList<DocumentClient> records = co_await std::move(asking);
    QList<QList<DocumentAttrPtr>> lists;
    for (qsizetype i = 0; i < records.size(); ++i)
        lists.append({attr_values::of(DocBookChapter::markTrashedAt(), stamp)});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> ChapterManager::recoverChapter(std::int64_t chapterId, std::int64_t volumeId)
{
    QList<std::int64_t> ids;
    QList<QList<DocumentAttrPtr>> lists;
    // Volume 0 has nothing to recover, and a volume that is not in the trash is left out of the
    // change.
    if (volumeId > 0 && volumeDao().isVolumeInTrash(volumeId)) {
        ids.append(volumeId);
        lists.append({attr_values::of(DocBookVolume::markTrashedAt(), 0)});
    }
    // ids and lists grow in step, volume before chapter; the attributes are paired with the
    // fetched records by position.
    ids.append(chapterId);
    lists.append({attr_values::of(DocBookChapter::markTrashedAt(), 0)});
    // The volume comes out of the trash in the same change as its chapter.
    auto asking = syncManager().getDocumentClients(ids);
    QList<DocumentClient> records = co_await std::move(asking);
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

QCoro::Task<> ChapterManager::deleteChapter(
    std::int64_t bookId, std::int64_t chapterId, std::int64_t volumeId)
{
    // Passing the volume along lets the batch version remove it too if this was its last chapter.
    auto deleting = deleteChapters(bookId, {chapterId}, {volumeId});
    co_await std::move(deleting);
}

QCoro::Task<> ChapterManager::deleteChapters(
    std::int64_t bookId, QList<std::int64_t> chapterIds, QList<std::int64_t> volumeIds)
{
    // A volume left without any chapter row goes in the same deletion as the chapters.
    const QSet<std::int64_t> deleted(chapterIds.begin(), chapterIds.end());
    QList<std::int64_t> ids = chapterIds;
    // volumeIds may hold one entry per chapter, with repeats and zeros. Each real volume is
    // examined once, which also keeps its id from being added twice.
    QSet<std::int64_t> seen;
    ChapterDao chapters = chapterDao();
    for (const std::int64_t volumeId : std::as_const(volumeIds)) {
        if (volumeId < 1 || seen.contains(volumeId))
            continue;
        seen.insert(volumeId);
        const QList<BookChapterPo> rows = chapters.listChapterIdVolumeIdTrashedAt(bookId, volumeId);
        // Deleting chapters 11 and 12 of volume 5 adds 5 if those are its only rows; a further row
        // 13 keeps the volume. A volume with no rows passes as well, since all_of is true for an
        // empty range.
        const bool emptied = std::all_of(rows.begin(), rows.end(),
            [&deleted](const BookChapterPo &row) { return deleted.contains(row.id); });
        if (emptied)
            ids.append(volumeId);
    }
    auto deleting = syncManager().deleteDocuments(std::move(ids));
    co_await std::move(deleting);
}

// Counts a started day as a whole one. One millisecond after trashing, the division gives 29 and
// the result is 30; after 10.5 days it is 19 + 1 = 20. Zero or less is what getChapterTrashVos
// treats as expired.
std::int64_t ChapterManager::trashDaysLeft(std::int64_t trashedAt, std::int64_t now)
{
    return (trashedAt + trashKeepMs - now) / dayMs + 1;
}

// True for a trash time more than 365 days past the local clock, which says more about a wrong
// clock than about the chapter. Exactly 365 days ahead still counts as a usable date.
bool ChapterManager::isTrashDateAhead(std::int64_t trashedAt, std::int64_t now)
{
    return trashedAt - now > trustedAheadMs;
}

// Lists the chapters in the trash with their days left and, as a side effect, starts deleting
// those whose time is up.
QList<ChapterTrashVo> ChapterManager::getChapterTrashVos(std::int64_t bookId)
{
    QList<ChapterTrashVo> trash = chapterDao().listChapterTrashVoByBookId(bookId);
    const std::int64_t now = nowMs();
    QList<ChapterTrashVo> kept;
    QList<std::int64_t> expiredChapters;
    QList<std::int64_t> expiredVolumes;
    for (ChapterTrashVo &chapter : trash) {
        // Tested before the days are computed, because such a date would yield a huge count. The
        // chapter is shown with 30 days and is not deleted on the strength of this date.
        if (isTrashDateAhead(chapter.trashedAt, now)) {
            CommonLog::logWarn(QStringLiteral("章节%1的删除时间%2远在本机时间%3之后，不按此计算过期")
                                   .arg(chapter.id)
                                   .arg(chapter.trashedAt)
                                   .arg(now));
            chapter.days = 30;
            kept.append(chapter);
            continue;
        }
        chapter.days = trashDaysLeft(chapter.trashedAt, now);
        if (chapter.days > 0) {
            kept.append(chapter);
            continue;
        }
        // The volume goes along with each expired chapter so that deleteChapters can remove
        // volumes left empty. Repeated volume ids are harmless there.
        expiredChapters.append(chapter.id);
        expiredVolumes.append(chapter.volumeId);
    }
    // Not awaited: the list returns at once without the expired chapters while the deletion goes
    // on. If it fails, a warning is logged and the chapters still stored are found expired again
    // at the next listing.
    if (!expiredChapters.isEmpty())
        detachLogged(loggedExpiry(deleteChapters(bookId, expiredChapters, expiredVolumes), bookId),
            QStringLiteral("ChapterManager.getChapterTrashVos"));
    return kept;
}

QCoro::Task<DocumentSpecialClient> ChapterManager::appendChapterHistory(
    DocumentClient record, FileValue historyFile, QString text)
{
    auto copying = syncManager().createEditableAttrFile(historyFile.path);
    const QString file = co_await std::move(copying);
    // Forced and without a size condition, so the text is added even if it equals the newest
    // version. The record is updated only after this has finished.
    auto adding = addHistoryVersion(file, text, Master::historyCount(), true, nowMs());
    co_await std::move(adding);
    auto storing = storeChapterHistory(std::move(record), FileValue {file});
    DocumentSpecialClient result = co_await std::move(storing);
    co_return result;
}

QCoro::Task<DocumentSpecialClient> ChapterManager::storeChapterHistory(DocumentClient record, FileValue file)
{
    // Touches the history attribute only; the chapter's update time does not move.
    auto modifying = syncManager().modifyDocument(
        std::move(record), {attr_values::of(DocBookChapter::markHistory(), std::move(file))});
    DocumentSpecialClient result = co_await std::move(modifying);
    co_return result;
}

QCoro::Task<std::optional<FileValue>> ChapterManager::writeHistoryVersion(
    FileValue historyFile, QString text, bool force)
{
    // The stored file is copied only for a version the similarity gate keeps: most saves while
    // typing keep none.
    // A text the gate let through is added without asking it again, unless the file could not be
    // read: the unforced append sets a damaged file aside first.
    bool passed = force;
    // Stays empty for a caller's own `force`, which is thereby unconditional, and is set only when
    // the force rests on the check below.
    std::optional<qint64> checkedSize;
    // Without a stored file there is nothing to compare with. The unforced append then starts a
    // new file and keeps any text that is not empty.
    if (!force && !historyFile.path.isEmpty()) {
        auto gating = historyWanted(historyFile.path, text, std::nullopt);
        const ChapterHistoryGate gate = co_await std::move(gating);
        if (!gate.wanted)
            co_return std::nullopt;
        // No `latest` on a wanted version means the stored file could not be read, so the append
        // is left unforced.
        passed = gate.latest.has_value();
        if (passed)
            checkedSize = gate.latest->size;
    }
    // The editable copy may already hold a later version than the stored file (a save added it and
    // then failed): the check's answer holds only for a copy just made from the stored file.
    auto adding = addVersionTo(std::move(historyFile), std::move(text), passed, checkedSize);
    std::optional<FileValue> written = co_await std::move(adding);
    co_return written;
}

// Decides whether a text deserves a version without writing it. The caller passes the returned
// `latest` back as `known`, so a run of saves can be checked against versions that are still in
// memory, and writeHistoryVersions stores them later.
QCoro::Task<HistoryVersionGate> ChapterManager::gateHistoryVersion(
    FileValue historyFile, QString text, std::optional<ChapterHistoryLatest> known)
{
    const QString stored = historyFile.path;
    auto job = [stored, text, known] {
        const ChapterHistoryGate gate = chapterHistoryGate(stored, text, known);
        HistoryVersionGate result;
        result.kept = gate.wanted;
        if (!gate.wanted) {
            // The comparison stays with the old version, so many small edits add up until together
            // they differ enough.
            result.latest = gate.latest;
            return result;
        }
        // A size is reported only if the text was compared with the stored file itself. After a
        // comparison with a held version it would say nothing about the file.
        if (!stored.isEmpty() && gate.latest && !gate.latest->held)
            result.checkedSize = gate.latest->size;
        // The accepted text becomes the newest version for the next check, even though no file
        // contains it yet.
        result.latest = heldChapterVersion(text);
        return result;
    };
    auto asking = runInBackground(std::move(job), &historyWriter());
    HistoryVersionGate gate = co_await std::move(asking);
    co_return gate;
}

QCoro::Task<std::optional<FileValue>> ChapterManager::writeHistoryVersions(
    FileValue historyFile, QList<ChapterHistoryVersion> versions, std::optional<qint64> checkedSize)
{
    // A fresh copy each time: an editable copy left by an earlier write may be older than the
    // stored file a download put in its place since.
    const QString file = newCacheHistoryFile();
    const QString from = historyFile.path;
    // Read before the job is queued, so the writer thread works with a fixed number.
    const qint64 count = Master::historyCount();
    // Copying and appending form one job, so no other history write can slip in between.
    auto job = [from, file, versions, count, checkedSize] {
        if (!from.isEmpty()) {
            // A stored history that is gone is not replaced by one holding only these versions.
            if (!QFileInfo(from).isFile())
                throw AppException(QStringLiteral("资源文件不存在"));
            if (!QFile::copy(from, file))
                throw AppException(QStringLiteral("历史版本复制失败"));
        }
        // The first version skips the similarity check only if the copy has the size the gate saw.
        // If the gate saw 5000 bytes and the copy has 5300, another version may have arrived, and
        // the first one is compared again. Without checkedSize it is compared too.
        const bool forceFirst = checkedSize && QFileInfo(file).size() == *checkedSize;
        return makeChapterHistories(file, versions, count, forceFirst);
    };
    auto writing = runInBackground(std::move(job), &historyWriter());
    const std::optional<QString> written = co_await std::move(writing);
    std::optional<FileValue> result;
    // None means that no version was added, and the chapter should keep the history it has.
    if (written)
        result = FileValue {*written};
    co_return result;
}

// The name must be unused, because QFile::copy refuses an existing target. Id128 gives 32 hex
// digits without braces or hyphens.
QString ChapterManager::newCacheHistoryFile() const
{
    // A name of its own: two chapters may start their histories in the same second.
    return storage().getCacheFile(
        QStringLiteral("%1.history").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

QCoro::Task<QString> ChapterManager::editableHistoryFile(FileValue historyFile)
{
    if (!historyFile.path.isEmpty()) {
        auto copying = syncManager().createEditableAttrFile(historyFile.path);
        QString file = co_await std::move(copying);
        co_return file;
    }
    // A chapter without history gets a fresh path; the append creates the file when it writes the
    // first version.
    co_return newCacheHistoryFile();
}

QCoro::Task<std::optional<FileValue>> ChapterManager::addVersionTo(
    FileValue historyFile, QString text, bool force, std::optional<qint64> forceAtSize)
{
    auto editing = editableHistoryFile(std::move(historyFile));
    const QString file = co_await std::move(editing);
    // The time is taken here, once the editable file is ready, and not when the writer gets to the
    // job.
    auto adding = addHistoryVersion(file, text, Master::historyCount(), force, nowMs(), forceAtSize);
    const std::optional<QString> written = co_await std::move(adding);
    std::optional<FileValue> result;
    if (written)
        result = FileValue {*written};
    co_return result;
}

// Gives a chapter a history of its own: the versions of `source` followed by `text`, in a new
// file. The source file is left unchanged.
QCoro::Task<FileValue> ChapterManager::copyHistoryWithVersion(FileValue source, QString text)
{
    const QString file = newCacheHistoryFile();
    const QString from = source.path;
    auto copy = [from, file] {
        // A source without a file is accepted, and the new history then holds just this version;
        // writeHistoryVersions throws in that case. Only a copy that fails is an error here.
        if (!from.isEmpty() && QFileInfo(from).isFile() && !QFile::copy(from, file))
            throw AppException(QStringLiteral("历史版本复制失败"));
    };
    // Uses the writer's queue, so versions still pending for the source are in it before it is
    // copied.
    auto copying = runInBackground(std::move(copy), &historyWriter());
    co_await std::move(copying);
    auto adding = addHistoryVersion(file, text, Master::historyCount(), true, nowMs());
    const std::optional<QString> written = co_await std::move(adding);
    co_return FileValue {written.value_or(file)};
}

QCoro::Task<DocumentSpecialClient> ChapterManager::clearChapterHistory(
    DocumentClient record, FileValue historyFile)
{
    auto copying = syncManager().createEditableAttrFile(historyFile.path);
    const QString file = co_await std::move(copying);
    // The editable copy is emptied and then stored as the new history, so the record points at a
    // file without versions, which readers treat as no history.
    auto emptying = emptyHistoryFile(file);
    co_await std::move(emptying);
    auto storing = storeChapterHistory(std::move(record), FileValue {file});
    DocumentSpecialClient result = co_await std::move(storing);
    co_return result;
}

QCoro::Task<std::int64_t> ChapterManager::migrationCreatedAt(std::int64_t bookId)
{
    auto asking = syncManager().getDocumentClient(bookId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        throw AppException(QStringLiteral("书籍不存在或已被删除"));
    // Takes the creation time of the book's first chapter, or the present for a book that has
    // none.
    const std::int64_t createdAt = chapterDao().getFirstChapterCreatedAt(bookId).value_or(nowMs());
    auto modifying
        = syncManager().modifyDocument(*record, {attr_values::of(DocBook::markCreatedAt(), createdAt)});
    // Waits for the change to the book record, so a time is returned only if storing it did not
    // fail.
    co_await std::move(modifying);
    co_return createdAt;
}

ChapterManager &chapterManager()
{
    static GlobalSlate::Lazy<ChapterManager> manager("chapterManager()");
    return manager.get();
}
