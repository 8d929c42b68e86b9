#pragma once

#include "data/database/sqlite/sqlite_text_search.h"
#include "entity/po/book_chapter_po.h"
#include "entity/vo/chapter_vo.h"
#include "entity/vo/contents_chapter_vo.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class SqliteDatabase;

// One row of the chapter search: a live chapter whose text holds the keyword, with its place in
// the search order.
struct ChapterSearchRow
{
    std::int64_t chapterId = 0;
    std::int64_t bookId = 0;
    std::int64_t volumeId = 0;
    QString title;
    // The stored text (UTF-8) in the rows of a returned page; a row handed to a page's taker has
    // none (its reader had the text).
    QByteArray content;
    // Name and sort of the chapter's volume row; none when it has none.
    std::optional<QString> volumeName;
    std::optional<std::int64_t> volumeSort;
    std::int64_t sort = 0;
};

// Where a search page starts: after this row in the search order.
struct ChapterSearchCursor
{
    std::optional<std::int64_t> volumeSort;
    std::int64_t sort = 0;
    std::int64_t chapterId = 0;
};

// Queries of the `book_chapter` table. "Live" chapters have `trashedAt` 0. Reads only: chapter rows
// are written by the sync engine.
class ChapterDao
{
public:
    explicit ChapterDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The neighbour in the same volume (or top level) by sort, live chapters only.
    std::optional<std::int64_t> getNextId(std::int64_t bookId, std::int64_t volumeId, std::int64_t sort);
    std::optional<std::int64_t> getPreviousId(std::int64_t bookId, std::int64_t volumeId, std::int64_t sort);
    // The last live chapter of the volume (greatest sort, the earliest created among equals) with
    // id, title and sort.
    std::optional<BookChapterPo> getChapterTitleSortInEndByBookIdVolumeId(
        std::int64_t bookId, std::int64_t volumeId);
    // The chapter with id, title and sort when it is a live chapter of the book.
    std::optional<BookChapterPo> getChapterTitleSortInAnchorByBookIdChapterId(
        std::int64_t bookId, std::int64_t chapterId);
    // The greatest sort of the live chapters of the volume (0 = outside volumes); 0 when none.
    std::int64_t getEndSort(std::int64_t bookId, std::int64_t volumeId);
    std::optional<BookChapterPo> getChapter(std::int64_t id);
    std::optional<BookChapterPo> getChapterIgnoreTrashed(std::int64_t id);
    std::optional<QString> getContentByChapterId(std::int64_t id);
    std::optional<ChapterDetailVo> getChapterDetail(std::int64_t id);
    // The chapters, live or trashed, in no set order; none when any id has no row.
    std::optional<QList<ChapterBodyVo>> getBodyByChapterIds(const QList<std::int64_t> &ids);
    // The chapters among the ids that have a row, live or trashed, in no set order.
    QList<ChapterBodyVo> listBodyByChapterIds(const QList<std::int64_t> &ids);
    // The same as stored (UTF-8), each row handed to `each` while it is read (the views end with
    // the call). The statement for a number of ids is kept prepared for the next page of as many.
    void readUtf8BodiesByChapterIds(const QList<std::int64_t> &ids,
        const std::function<void(std::int64_t id, QByteArrayView title, QByteArrayView content)> &each);
    // The live chapters of a book by sort, then creation.
    QList<std::shared_ptr<ContentsChapterVo>> listAllContentsChapterVos(std::int64_t bookId);
    QList<std::shared_ptr<ContentsChapterSortVo>> listAllContentsChapterSortVos(std::int64_t bookId);
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> listAllContentsChapterWithSyncVos(std::int64_t bookId);
    // The same rows without reading their documents (`syncKnown` false, masks 0).
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> listAllContentsChapterRows(std::int64_t bookId);
    // The masks of the book's live chapters whose document has a change or a conflict, by chapter id.
    QHash<std::int64_t, ChapterSyncState> listUnsyncedChapterStates(std::int64_t bookId);
    // The query of the lists above (the book id is ?1), with the sync state of each chapter's document
    // or without.
    static QString contentsQuery(bool withSync);
    // The trashed chapters of a book, most recently trashed first (`days` unset).
    QList<ChapterTrashVo> listChapterTrashVoByBookId(std::int64_t bookId);
    // Every chapter of the volume with id, volumeId and trashedAt.
    QList<BookChapterPo> listChapterIdVolumeIdTrashedAt(std::int64_t bookId, std::int64_t volumeId);
    // The live chapters of a book with id, volumeId, title and content, by sort.
    QList<BookChapterPo> listChapterIdVolumeIdTitleContentByBookId(std::int64_t bookId);
    // The same with id and volumeId only.
    QList<BookChapterPo> listChapterIdVolumeIdByBookId(std::int64_t bookId);
    // Whether the volume holds any chapter row of the book, live or trashed.
    bool existByVolumeId(std::int64_t bookId, std::int64_t volumeId);
    std::optional<std::int64_t> getFirstChapterCreatedAt(std::int64_t bookId);
    std::optional<std::int64_t> getEarlyChapterCreatedAt();
    // Every chapter of the volumes, or of the books, live or trashed.
    QList<std::int64_t> listIdDependVolume(const QList<std::int64_t> &volumeIds);
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

    // Up to `limit` live chapters of the book (of one volume when `volumeId` is given) whose text
    // holds the keyword literally (ASCII letters in any case), in the order volume sort (no volume
    // first), chapter sort, id; after `after` when given.
    QList<ChapterSearchRow> searchChapterPage(const QString &keyword, std::int64_t bookId,
        std::optional<std::int64_t> volumeId, const std::optional<ChapterSearchCursor> &after, int limit);
    // The same rows handed to `take` one by one (the row is reused for the next one), each text read
    // once: `read` has it, with the chapter's id and where the keyword first stands, before its row
    // reaches `take`. `read` may also see chapters that are not taken.
    void searchChapterPage(const QString &keyword, std::int64_t bookId, std::optional<std::int64_t> volumeId,
        const std::optional<ChapterSearchCursor> &after, int limit, const TextReader &read,
        const std::function<void(const ChapterSearchRow &)> &take);
    // How a volume-sort group of a search page is found: the chapters without a volume row, those
    // of them in one volume that is not the book's (a search within such a volume), one volume's, or
    // those of volumes that share a sort.
    enum class SearchGroup { NoVolume, StrayVolume, OneVolume, SharedSort };
    // The query of one group (the volume ?3, or a volume sort ?3 for shared sorts), after the cursor
    // (?5, ?6) or not.
    static QString searchQuery(SearchGroup group, bool continues);

private:
    template<typename Row> QList<std::shared_ptr<Row>> listContents(std::int64_t bookId, bool withSync);
    // The live chapters of a book by sort then id: id and volumeId, with title and content on demand.
    QList<BookChapterPo> listLiveChaptersOfBook(std::int64_t bookId, bool withText);

    SqliteDatabase &_db;
};
