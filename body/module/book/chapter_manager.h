#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/vo/volume_vo.h"
#include "module/book/base_manager.h"
#include "module/book/chapter_history.h"
#include "module/book/chapter_search_stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppClock;

// Where a new chapter goes and what it starts with beyond its text.
struct NewChapterOptions
{
    // Insert right after this live chapter of the book (step 1) instead of at the end (step 100).
    std::optional<std::int64_t> anchorChapterId;
    std::optional<FileValue> history;
    std::optional<std::int64_t> inputCursor;
    // Creation time in ms; the clock's when none.
    std::optional<std::int64_t> now;
};

// One save of a chapter: only the given values are written, `updatedAt` always.
struct ChapterEdit
{
    std::optional<QString> title;
    std::optional<QString> content;
    // The content comes from the editor: element links are reduced to their names in the row.
    bool clean = false;
    std::optional<std::int64_t> wordCount;
    std::optional<std::int64_t> inputCursor;
    std::int64_t updatedAt = 0;
    // Sync at the default level instead of the typing level.
    bool normalUrgency = false;
    // The version to keep in the history instead of the new content (always kept).
    std::optional<QString> historyContent;
    // The chapter's stored history file; a version is added only when it is given.
    std::optional<FileValue> historyFile;
    // A history file already written by `writeHistoryVersion`, stored as `history` with this save.
    std::optional<FileValue> writtenHistory;
};

// What `gateHistoryVersion` answered: whether the text is kept, what the next check compares
// against (the kept text, held in memory; else what this check compared against), and the size the
// stored file had when the check read it.
struct HistoryVersionGate
{
    bool kept = false;
    std::optional<ChapterHistoryLatest> latest;
    std::optional<qint64> checkedSize;
};

// The contents tree's rows of one book as stored: live volumes, and live chapters with their sync state.
// The chapter a writing page opened without one shows, and its volume (0: top level).
struct WritingChapter
{
    std::int64_t id = 0;
    std::int64_t volumeId = 0;
};

// A chapter as the editor opens it: its row with its book's and volume's names, and its document's
// record; either is none when it is gone.
struct ChapterOpening
{
    std::optional<ChapterDetailVo> detail;
    std::optional<DocumentClient> record;
    // The account whose writer database was read.
    std::int64_t uid = 0;
};

struct ContentsRows
{
    QList<std::shared_ptr<ContentsVolumeVo>> volumes;
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> chapters;
};

// Reads and changes chapters. Reads go to the current writer database; every change is handed to
// the sync manager as chapter document values (a new chapter at `important`, saves while typing and
// renumbering at `writer`, the rest at the default level), and completes when the engine has
// written the row back. Holds no state.
class ChapterManager : public BaseManager
{
public:
    explicit ChapterManager(const AppClock *clock = nullptr);

    std::optional<std::int64_t> getNextId(
        std::int64_t bookId, std::int64_t volumeId, std::int64_t sort) const;
    std::optional<std::int64_t> getPreviousId(
        std::int64_t bookId, std::int64_t volumeId, std::int64_t sort) const;
    std::optional<BookChapterPo> getChapter(std::int64_t id) const;
    std::optional<BookChapterPo> getChapterIgnoreTrashed(std::int64_t id) const;
    std::optional<ChapterDetailVo> getChapterDetail(std::int64_t id) const;
    // The chapter's row and its document's record, read in one snapshot on chapterPool().
    QCoro::Task<ChapterOpening> readChapterOpening(std::int64_t id) const;
    std::optional<QString> getChapterContent(std::int64_t id) const;
    // The text, or "加载章节内容失败" when the chapter is gone.
    QString getChapterContentOpt(std::int64_t id) const;
    std::optional<QList<ChapterBodyVo>> getBodyByChapterIds(const QList<std::int64_t> &ids) const;
    QList<std::shared_ptr<ContentsChapterVo>> getContentsChapterVos(std::int64_t bookId) const;
    QList<std::shared_ptr<ContentsChapterSortVo>> getContentsChapterSortVos(std::int64_t bookId) const;
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> getContentsChapterWithSyncVos(
        std::int64_t bookId) const;
    // The same rows with the book's volumes, read in one snapshot off the UI thread (through a
    // read-only connection of its own), for a book of thousands of chapters.
    // Runs on contentsPool(). Without `withSync` the chapters' documents are not read (the rows'
    // `syncKnown` is false): the rows come sooner and readUnsyncedStates() brings the masks after.
    // `shape`, when given, runs on the same thread right after the read, on the rows read.
    QCoro::Task<ContentsRows> readContentsRows(
        std::int64_t bookId, bool withSync = true, std::function<void(ContentsRows &)> shape = {}) const;
    // The masks of the book's live chapters that wait for a sync or are in conflict, by chapter id,
    // read on contentsPool().
    QCoro::Task<QHash<std::int64_t, ChapterSyncState>> readUnsyncedStates(std::int64_t bookId) const;
    // The pool of the contents reads, apart from the global pool (which also paints).
    static QThreadPool &contentsPool();
    // The pool of the chapter reads of the editor: a chapter opens beside the contents reads, not
    // behind them.
    static QThreadPool &chapterPool();
    // Waits for the reads running or queued on both pools (they are short): called as the program
    // quits, before the databases close.
    static void waitForReads();
    // The chapter a page opened without one shows, read off the UI thread: the book's last written
    // live chapter, else the first chapter as the contents tree lists it (top-level chapters and
    // volumes by sort, a volume's chapters under it, chapters of no live volume last); none for a
    // book without chapters.
    QCoro::Task<std::optional<WritingChapter>> readWritingChapter(std::int64_t bookId) const;
    // The same choice over one connection; pure apart from its reads.
    static std::optional<WritingChapter> chooseWritingChapter(SqliteDatabase &db, std::int64_t bookId);

    // Searches the live chapters of the book, or of one volume; pages arrive on the stream, which
    // the caller owns (destroying or closing it stops the search).
    std::unique_ptr<ChapterSearchStream> searchByBookId(
        std::int64_t bookId, const QString &keyword, const QString &highlightPrefix) const;
    std::unique_ptr<ChapterSearchStream> searchByVolumeId(std::int64_t bookId, std::int64_t volumeId,
        const QString &keyword, const QString &highlightPrefix) const;

    // A chapter at the end of the volume (0 = the book's top level, after its last volume) or after
    // the anchor; without a title it gets the next numbered title or the chapter-name format's.
    QCoro::Task<DocumentSpecialClient> createNewChapter(std::int64_t bookId, std::int64_t volumeId,
        std::optional<QString> title, QString content, bool clean, std::int64_t wordCount,
        NewChapterOptions options = {});
    QCoro::Task<DocumentSpecialClient> createEmptyChapter(std::int64_t bookId, std::int64_t volumeId,
        std::optional<std::int64_t> anchorChapterId = std::nullopt);
    // Imported chapters (each list without bookId, volumeId and sort) after the end of the target.
    QCoro::Task<QList<DocumentSpecialClient>> createChaptersByImport(
        std::int64_t bookId, std::int64_t volumeId, QList<QList<DocumentAttrPtr>> attrLists);
    // Saves against `record` (the last one received; a stale one is refused by the engine) and
    // answers the record for the next save.
    QCoro::Task<DocumentSpecialClient> modifyChapter(DocumentClient record, ChapterEdit edit);
    QCoro::Task<> modifyTitle(std::int64_t chapterId, QString title);
    // Renumbers the contents tree from its top-level rows in display order, writing only the rows
    // whose sort or volume changed, in one call; the rows keep their new sorts.
    QCoro::Task<> modifyChapterSort(QList<ContentsVoPtr> rows);
    QCoro::Task<> moveToVolume(std::int64_t bookId, QList<std::int64_t> chapterIds, std::int64_t volumeId);
    QCoro::Task<> trashChapter(std::int64_t chapterId);
    QCoro::Task<> trashChapters(QList<std::int64_t> chapterIds);
    // Takes the chapter (and its volume, when that is trashed) out of the trash in one change.
    QCoro::Task<> recoverChapter(std::int64_t chapterId, std::int64_t volumeId);
    QCoro::Task<> deleteChapter(std::int64_t bookId, std::int64_t chapterId, std::int64_t volumeId);
    // Deletes the chapters for good, with each of the given volumes that is left without any
    // chapter row, in one deletion.
    QCoro::Task<> deleteChapters(
        std::int64_t bookId, QList<std::int64_t> chapterIds, QList<std::int64_t> volumeIds);
    // The trash with the days each chapter has left; expired chapters are left out and deleted in
    // the background.
    QList<ChapterTrashVo> getChapterTrashVos(std::int64_t bookId);
    QCoro::Task<DocumentSpecialClient> appendChapterHistory(
        DocumentClient record, FileValue historyFile, QString text);
    QCoro::Task<DocumentSpecialClient> clearChapterHistory(DocumentClient record, FileValue historyFile);
    // Adds `text` as a version to the chapter's history unless the similarity gate skips it (always
    // when `force`): into the editable copy of the stored file, or a new cache file when the path is
    // empty. Answers the file written, which a later save stores as `history`; none when skipped.
    // The files are written off the UI thread; two calls for one chapter must not overlap (the
    // chapter session makes them one after another).
    QCoro::Task<std::optional<FileValue>> writeHistoryVersion(
        FileValue historyFile, QString text, bool force);
    // Asks the similarity gate whether `text` is kept as a version, against `known` when it is held
    // in memory or still describes the stored file, else against the stored file's newest version.
    // Writes nothing; a kept text is held by the caller and written later by `writeHistoryVersions`.
    QCoro::Task<HistoryVersionGate> gateHistoryVersion(
        FileValue historyFile, QString text, std::optional<ChapterHistoryLatest> known);
    // Adds the versions, oldest first, to a new cache copy of the stored file (empty when none) in one
    // write that keeps the newest `Master.historyCount` versions. The oldest is asked
    // the gate again unless the copy still has `checkedSize`, the size the gate read the stored file
    // at. Answers the file written, which a save stores as `history`; none when nothing was added.
    QCoro::Task<std::optional<FileValue>> writeHistoryVersions(
        FileValue historyFile, QList<ChapterHistoryVersion> versions, std::optional<qint64> checkedSize);
    // A new history file: a copy of `source` (none or a missing file: an empty history) with `text`
    // added as a kept version; the source is left as it was. Written off the UI thread.
    QCoro::Task<FileValue> copyHistoryWithVersion(FileValue source, QString text);
    // Stores a written history file as the chapter's `history`, alone.
    QCoro::Task<DocumentSpecialClient> storeChapterHistory(DocumentClient record, FileValue file);
    // Fills a book's missing creation time from its first chapter (or now) and answers it.
    QCoro::Task<std::int64_t> migrationCreatedAt(std::int64_t bookId);

    // Whole days left of something trashed at `trashedAt` (30 days in all), at `now`.
    static std::int64_t trashDaysLeft(std::int64_t trashedAt, std::int64_t now);
    // Whether a trash date lies so far ahead of the local clock (more than a year) that it cannot be
    // trusted; such entries are kept and never expire on this device.
    static bool isTrashDateAhead(std::int64_t trashedAt, std::int64_t now);

private:
    std::int64_t nowMs() const;
    // Chapters go only into a live volume of their book (or the top level).
    void requireLiveVolume(std::int64_t bookId, std::int64_t volumeId) const;
    // The editable copy of the stored history file, or a new cache file when there is none.
    QCoro::Task<QString> editableHistoryFile(FileValue historyFile);
    // A new, empty history file's path in the cache, named uniquely.
    QString newCacheHistoryFile() const;
    // Adds the version to the editable copy of the stored file (a new cache file when none); with
    // `forceAtSize`, forced only while the copy has that size.
    QCoro::Task<std::optional<FileValue>> addVersionTo(
        FileValue historyFile, QString text, bool force, std::optional<qint64> forceAtSize = std::nullopt);

    const AppClock *_clock;
};

// The process-wide chapter manager (system clock).
ChapterManager &chapterManager();
