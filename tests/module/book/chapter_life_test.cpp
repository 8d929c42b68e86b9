/*
 * Drives the chapter, volume and book managers together against the fixture's store and a clock
 * the tests set by hand, then checks the stored rows, history files and failure texts. Each test
 * starts with one new book, whose id the later calls use. Manager calls return tasks: waitFor
 * yields the result of one that succeeds, while failure yields the message of one expected to be
 * refused. Edits pass on the record returned by the previous save, because an outdated record is
 * rejected. Sort values, trash dates and expiry depend on what was created before and on
 * clock.now, so the order of steps within a test matters.
 */
#include "module/book/attr_values.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_history.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "testkit/book/book_store_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The top-level rows of the contents tree as the writing page builds them: volume rows holding
// their chapter rows, then the chapters outside volumes, in sort order.
QList<ContentsVoPtr> contentsTree(
    const VolumeManager &volumes, const ChapterManager &chapters, std::int64_t bookId)
{
    QList<ContentsVoPtr> rows;
    // Maps a volume id to a raw pointer into the row objects. The pointers stay valid because rows
    // keeps a reference to each volume while the chapters are placed.
    QHash<std::int64_t, ContentsVolumeSortVo *> byId;
    for (const auto &volume : volumes.getContentsVolumeSortVos(bookId)) {
        byId.insert(volume->id, volume.get());
        rows.append(volume);
    }
    for (const auto &chapter : chapters.getContentsChapterSortVos(bookId)) {
        // A missing id gives a null pointer, so a chapter with volumeId 0, or with a volume that
        // was not listed, becomes a top-level row instead of being dropped.
        if (ContentsVolumeSortVo *volume = byId.value(chapter->volumeId)) {
            chapter->parent = volume;
            volume->chapters.append(chapter);
        } else {
            rows.append(chapter);
        }
    }
    // Only the top level is sorted here; chapters inside a volume keep the order the manager
    // returned. Volumes were appended first, so with a stable sort a volume stays ahead of a loose
    // chapter of equal sort.
    std::stable_sort(rows.begin(), rows.end(), [](const ContentsVoPtr &a, const ContentsVoPtr &b) {
        const auto sortOf = [](const ContentsVoPtr &row) {
            if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(row.get()))
                return volume->sort;
            // A row that is not a volume must be a chapter, since nothing else is appended above,
            // so the cast result is used without a null check.
            return dynamic_cast<ContentsChapterSortVo *>(row.get())->sort;
        };
        return sortOf(a) < sortOf(b);
    });
    return rows;
}

} // namespace

class ChapterLifeTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
    }

    // Reads the stored row afresh, trashed or not. value() throws when the row is gone, so tests
    // that expect a deletion ask getChapterIgnoreTrashed directly.
    BookChapterPo row(std::int64_t id) { return chapters.getChapterIgnoreTrashed(id).value(); }

    // All three managers get the same clock, so changing clock.now moves time for chapters,
    // volumes and books together.
    ChapterManager chapters {&clock};
    VolumeManager volumes {&clock};
    BookManager books {&clock};
    std::int64_t bookId = 0;
};

// Pins the numbering scheme. A new row goes 100 past the last one in its container, and a row
// placed after an anchor gets the anchor's sort plus 1. Volumes and chapters outside volumes share
// one sequence at the top level.
TEST_F(ChapterLifeTest, NewChaptersTakeTheirPlacesAndTitles)
{
    const std::int64_t a = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    EXPECT_EQ(volumes.getMaxSort(bookId, 0), 100) << "the first volume of an empty book";
    const std::int64_t first = waitFor(chapters.createEmptyChapter(bookId, a)).id;
    const std::int64_t second = waitFor(chapters.createEmptyChapter(bookId, a)).id;
    // Both insertions use the same anchor at sort 100, so both land on 101 and take the number
    // after the anchor's title. Existing chapters are not renumbered, which leaves three chapters
    // titled 第二章.
    const std::int64_t inserted = waitFor(chapters.createEmptyChapter(bookId, a, first)).id;
    const std::int64_t insertedToo = waitFor(chapters.createEmptyChapter(bookId, a, first)).id;
    struct Case
    {
        const char *name;
        std::int64_t id;
        QString title;
        std::int64_t sort;
    } cases[] = {
        {"first of a volume", first, QStringLiteral("第一章"), 100},
        {"next numbered title", second, QStringLiteral("第二章"), 200},
        {"after an anchor", inserted, QStringLiteral("第二章"), 101},
        {"twice after the same anchor", insertedToo, QStringLiteral("第二章"), 101},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(row(c.id).title, c.title) << c.name;
        EXPECT_EQ(row(c.id).sort, c.sort) << c.name;
        EXPECT_EQ(row(c.id).inputCursor, -1) << c.name;
    }
    QList<std::int64_t> order;
    for (const auto &chapter : chapters.getContentsChapterVos(bookId))
        order.append(chapter->id);
    // The sorts are 100, 101, 101 and 200. The tie at 101 falls to the chapter created earlier, so
    // the second insertion follows the first one rather than sitting directly after the anchor.
    EXPECT_EQ(order, (QList<std::int64_t> {first, inserted, insertedToo, second}))
        << "equal sorts by creation";

    const std::int64_t prologue = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("序章"),
                                              QStringLiteral("«角»林夜‼来了"), true, 3, {}))
                                      .id;
    EXPECT_EQ(row(prologue).sort, 200) << "after the last volume, not before it";
    EXPECT_EQ(row(prologue).content, QStringLiteral("林夜来了")) << "element links cleaned";
    const std::int64_t afterPrologue = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    EXPECT_EQ(row(afterPrologue).title, QStringLiteral("第一章")) << "序章 has no number";
    EXPECT_EQ(row(afterPrologue).sort, 300);
    const std::int64_t b = waitFor(volumes.createVolume(bookId, QStringLiteral("第二卷"))).id;
    EXPECT_EQ(chapters.volumeDao().getVolume(b)->sort, 400);
    // The prologue sits at 200 and would give 201, but the second volume is at 400. The new
    // chapter is therefore counted from that volume and gets 401.
    const std::int64_t anchored = waitFor(chapters.createEmptyChapter(bookId, 0, prologue)).id;
    EXPECT_EQ(row(anchored).sort, 401) << "an anchor before the last volume places it after that volume";
}

// Follows one chapter through a chain of records: created, saved, renamed, appended. Each
// successful call returns the record the next one needs, and created is kept aside to play the
// outdated copy.
TEST_F(ChapterLifeTest, SavingWhileTypingRefusesAStaleRecordAndKeepsVersions)
{
    const DocumentSpecialClient created = waitFor(chapters.createEmptyChapter(bookId, 0));
    ChapterEdit edit;
    edit.content = QStringLiteral("第一段文字");
    edit.clean = true;
    edit.wordCount = 5;
    edit.inputCursor = 5;
    edit.updatedAt = clock.now + 1;
    edit.historyFile = FileValue {};
    const DocumentSpecialClient saved = waitFor(chapters.modifyChapter(created, edit));
    EXPECT_EQ(row(created.id).content, QStringLiteral("第一段文字"));
    EXPECT_EQ(row(created.id).wordCount, 5);
    const QString history = row(created.id).history.path;
    ASSERT_FALSE(history.isEmpty()) << "a first version goes into a new history file";
    EXPECT_EQ(readChapterHistoryNow(history).size(), 1);

    // This edit has a later updatedAt than the saved one, yet it is refused, because the check
    // concerns the record passed in and not the time of the edit.
    ChapterEdit stale;
    stale.content = QStringLiteral("旧记录的改动");
    stale.updatedAt = clock.now + 2;
    EXPECT_TRUE(failure(chapters.modifyChapter(created, stale)).startsWith(QStringLiteral("文档数据已过期")));
    EXPECT_EQ(row(created.id).content, QStringLiteral("第一段文字")) << "nothing written";

    // Only the title and time are set. An empty title in a save is replaced with a default name,
    // whereas modifyTitle refuses an empty title.
    ChapterEdit untitled;
    untitled.title = QString();
    untitled.updatedAt = clock.now + 3;
    const DocumentSpecialClient renamed = waitFor(chapters.modifyChapter(saved, untitled));
    EXPECT_EQ(row(created.id).title, QStringLiteral("未命名章节"));
    EXPECT_EQ(row(created.id).updatedAt, clock.now + 3);

    const DocumentSpecialClient appended = waitFor(
        chapters.appendChapterHistory(renamed, row(created.id).history, QStringLiteral("另一侧的版本")));
    // The history path is read from the row again after each call instead of reusing the earlier
    // one, so the check follows whichever file the row now names.
    EXPECT_EQ(readChapterHistoryNow(row(created.id).history.path).size(), 2);
    waitFor(chapters.clearChapterHistory(appended, row(created.id).history));
    EXPECT_EQ(readChapterHistoryNow(row(created.id).history.path).size(), 0);
}

// A save compares the text with the versions already kept. Small additions update the content
// alone; a large enough one adds a version, and only then is the history file copied to a working
// copy.
TEST_F(ChapterLifeTest, TheHistoryIsCopiedOnlyForAVersionItKeeps)
{
    const DocumentSpecialClient created = waitFor(chapters.createEmptyChapter(bookId, 0));
    const QString first = QStringLiteral("夜色渐深，城门将闭。").repeated(10);
    // Saves with the history file the row currently names and returns the new record, which the
    // caller must pass to the next save.
    const auto save = [&](const DocumentClient &record, const QString &content, qint64 at) {
        ChapterEdit edit;
        edit.content = content;
        edit.clean = true;
        edit.wordCount = content.size();
        edit.updatedAt = clock.now + at;
        edit.historyFile = row(created.id).history;
        return waitFor(chapters.modifyChapter(record, edit));
    };
    DocumentSpecialClient record = save(created, first, 1);
    const QString history = row(created.id).history.path;
    ASSERT_FALSE(history.isEmpty());
    const QString editable = history + QStringLiteral(".editable");

    // The first version is 100 characters long. The steps extend that text by 1, 6 and 60
    // characters, and only the last passes the 50 mark. It comes last so that the two earlier
    // steps can check that no working copy exists yet.
    struct Step
    {
        const char *name;
        QString content;
        qsizetype versions;
        bool copied;
    } steps[] = {
        {"one character typed", first + QStringLiteral("他"), 1, false},
        {"a few more", first + QStringLiteral("他加快了脚步"), 1, false},
        {"a new paragraph of 50 or more", first + QStringLiteral("风声").repeated(30), 2, true},
    };
    qint64 at = 2;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        record = save(record, step.content, at++);
        EXPECT_EQ(row(created.id).content, step.content);
        EXPECT_EQ(readChapterHistoryNow(row(created.id).history.path).size(), step.versions);
        EXPECT_EQ(QFileInfo::exists(editable), step.copied) << "a working copy only for a kept version";
    }
}

// A save added a version to the working copy of the history and then failed; the next save of a text
// close to that version passes the check against the stored file, yet is not added a second time.
TEST_F(ChapterLifeTest, AVersionLeftInTheWorkingCopyByAFailedSaveIsNotAddedTwice)
{
    const DocumentSpecialClient created = waitFor(chapters.createEmptyChapter(bookId, 0));
    const QString first = QStringLiteral("夜色渐深，城门将闭。").repeated(10);
    const QString second = first + QStringLiteral("风声").repeated(30);
    ChapterEdit edit;
    edit.content = first;
    edit.clean = true;
    edit.wordCount = first.size();
    edit.updatedAt = clock.now + 1;
    edit.historyFile = FileValue {};
    const DocumentSpecialClient saved = waitFor(chapters.modifyChapter(created, edit));
    const QString history = row(created.id).history.path;
    ASSERT_FALSE(history.isEmpty());
    ASSERT_EQ(readChapterHistoryNow(history).size(), 1);
    // What the failed save left: the working copy with the second version in it.
    const QString editable = history + QStringLiteral(".editable");
    // QFile::copy does not overwrite an existing file, so this also confirms that the first save
    // left no working copy behind.
    ASSERT_TRUE(QFile::copy(history, editable));
    ASSERT_TRUE(makeChapterHistory(editable, second, 30, true, &clock));

    // The new text is 61 characters longer than the one version in the stored file, but only 1
    // longer than the second version in the working copy. The comparison with the working copy is
    // what must stop a third version.
    edit.content = second + QStringLiteral("他");
    edit.wordCount = edit.content->size();
    edit.updatedAt = clock.now + 2;
    edit.historyFile = row(created.id).history;
    waitFor(chapters.modifyChapter(saved, edit));

    QStringList versions;
    for (const ChapterHistory &version : readChapterHistoryNow(editable))
        versions << version.text().left(12) + QString::number(version.text().size());
    EXPECT_EQ(versions.size(), 2) << versions.join(u' ').toStdString();
    // Only an upper limit is checked, since this test does not fix which of the two files the row
    // names after the save.
    EXPECT_LE(readChapterHistoryNow(row(created.id).history.path).size(), 2);
}

// Covers both ways of moving chapters: saving a rearranged tree, which renumbers each container
// from 100 in steps of 100, and moveToVolume, which appends to the end of the target.
TEST_F(ChapterLifeTest, RenumberingWritesOnlyWhatMovedAndMovesFollowTheEnd)
{
    const std::int64_t a = waitFor(volumes.createVolume(bookId, QStringLiteral("甲卷"))).id;
    const std::int64_t b = waitFor(volumes.createVolume(bookId, QStringLiteral("乙卷"))).id;
    QList<std::int64_t> inA;
    for (int i = 0; i < 3; ++i)
        inA.append(waitFor(chapters.createEmptyChapter(bookId, a)).id);
    const std::int64_t inB = waitFor(chapters.createEmptyChapter(bookId, b)).id;

    // The counters are compared as a whole before and after, so even a rewrite of a row with its
    // old values would show up if it counted as a change.
    const QString before = changedCounters();
    waitFor(chapters.modifyChapterSort(contentsTree(volumes, chapters, bookId)));
    EXPECT_EQ(changedCounters(), before) << "an unchanged tree writes nothing";

    // Drag the first chapter of A to the end of B.
    QList<ContentsVoPtr> tree = contentsTree(volumes, chapters, bookId);
    auto *volumeA = dynamic_cast<ContentsVolumeSortVo *>(tree[0].get());
    auto *volumeB = dynamic_cast<ContentsVolumeSortVo *>(tree[1].get());
    // Only the two lists change; the dragged row's parent still points at A. The new volumeId must
    // therefore come from the list that holds the row. A goes from 100, 200, 300 to 100, 200, and
    // the dragged chapter follows the 100 already in B.
    ContentsVoPtr dragged = volumeA->chapters.takeFirst();
    volumeB->chapters.append(dragged);
    waitFor(chapters.modifyChapterSort(tree));
    EXPECT_EQ(row(inA[0]).volumeId, b);
    EXPECT_EQ(row(inA[0]).sort, 200);
    EXPECT_EQ(row(inA[1]).sort, 100);
    EXPECT_EQ(row(inA[2]).sort, 200);
    EXPECT_EQ(row(inB).sort, 100);
    EXPECT_EQ(dynamic_cast<ContentsChapterSortVo *>(dragged.get())->sort, 200)
        << "the rows keep the new sorts";

    // B now ends at 200, so the two chapters get 300 and 400 in the order the ids are given.
    waitFor(chapters.moveToVolume(bookId, {inA[1], inA[2]}, b));
    EXPECT_EQ(row(inA[1]).sort, 300);
    EXPECT_EQ(row(inA[2]).sort, 400);
    EXPECT_EQ(row(inA[2]).volumeId, b);
}

// One chapter is trashed by itself and another along with its volume, at the same clock time, so
// they share a trash date. The test then walks that date through the days left, recovery, expiry
// and the removal of emptied volumes.
TEST_F(ChapterLifeTest, TrashExpiryRecoveryAndDeletion)
{
    const std::int64_t a = waitFor(volumes.createVolume(bookId, QStringLiteral("甲卷"))).id;
    const std::int64_t b = waitFor(volumes.createVolume(bookId, QStringLiteral("乙卷"))).id;
    const std::int64_t lonely = waitFor(chapters.createEmptyChapter(bookId, a)).id;
    const std::int64_t kept = waitFor(chapters.createEmptyChapter(bookId, b)).id;
    const std::int64_t other = waitFor(chapters.createEmptyChapter(bookId, b)).id;
    const std::int64_t top = waitFor(chapters.createEmptyChapter(bookId, 0)).id;

    const std::int64_t trashedAt = clock.now;
    waitFor(chapters.trashChapter(lonely));
    // A volume still accepts chapters while only some of its chapters are in the trash. Once the
    // volume itself is trashed, the same kind of move is refused.
    EXPECT_EQ(failure(chapters.moveToVolume(bookId, {top}, a)), QStringLiteral("<no failure>"));
    waitFor(volumes.trashVolume(bookId, a));
    EXPECT_EQ(row(top).volumeId, a);
    EXPECT_EQ(row(top).trashedAt, trashedAt) << "the volume took its live chapter along";
    EXPECT_EQ(
        failure(chapters.moveToVolume(bookId, {kept}, a)), QStringLiteral("分卷已在回收站中，请先恢复分卷"));
    EXPECT_EQ(row(kept).volumeId, b) << "nothing moved";

    struct Case
    {
        const char *name;
        std::int64_t after;
        std::int64_t days;
    } cases[] = {
        {"just now", 1, 30},
        {"29 days 23 hours", 29 * day + 23 * 60 * 60 * 1000, 1},
        {"30 days 12 hours", 30 * day + 12 * 60 * 60 * 1000, 1},
    };
    for (const Case &c : cases) {
        // Each case is measured from the trash date, not from the previous case. The days left
        // round up and do not fall below 1: 29 days 23 hours leaves one hour, shown as 1, and at
        // 30 days 12 hours the entry is still listed with 1.
        clock.now = trashedAt + c.after;
        const QList<ChapterTrashVo> trash = chapters.getChapterTrashVos(bookId);
        ASSERT_EQ(trash.size(), 2) << c.name;
        EXPECT_EQ(trash[0].days, c.days) << c.name;
    }

    waitFor(chapters.recoverChapter(top, a));
    EXPECT_EQ(row(top).trashedAt, 0);
    EXPECT_FALSE(chapters.volumeDao().isVolumeInTrash(a)) << "its volume came back first";

    clock.now = trashedAt + 31 * day;
    EXPECT_TRUE(chapters.getChapterTrashVos(bookId).isEmpty());
    // The list is already empty at 31 days, but the row itself is deleted by work that finishes
    // later, so the test has to poll for it.
    EXPECT_TRUE(waitUntil([&] { return !chapters.getChapterIgnoreTrashed(lonely); }))
        << "expired and deleted";
    EXPECT_TRUE(chapters.volumeDao().getVolume(a).has_value()) << "the volume still holds a chapter";

    waitFor(chapters.deleteChapter(bookId, top, a));
    EXPECT_FALSE(chapters.volumeDao().getVolume(a).has_value())
        << "an emptied volume goes with its last chapter";
    waitFor(chapters.deleteChapter(bookId, kept, b));
    EXPECT_TRUE(chapters.volumeDao().getVolume(b).has_value()) << "another chapter is still in it";
    EXPECT_EQ(failure(chapters.modifyTitle(kept, QStringLiteral("新标题"))),
        QStringLiteral("章节不存在或已被删除"));
    EXPECT_EQ(row(other).volumeId, b);
}

// Trashes a chapter with the clock 400 days fast and then sets it back, so the trash date lies in
// the future. Plain subtraction would give 430 days left; the list shows 30. After 31 more days
// the date is still 369 days ahead, past the limit between 364 and 366, and the chapter stays
// listed.
TEST_F(ChapterLifeTest, AClockFarAheadOfTheTrashDateNeverExpiresIt)
{
    const std::int64_t chapter = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    clock.now += 400 * day;
    waitFor(chapters.trashChapter(chapter));
    clock.now -= 400 * day;
    const QList<ChapterTrashVo> trash = chapters.getChapterTrashVos(bookId);
    ASSERT_EQ(trash.size(), 1);
    EXPECT_EQ(trash[0].days, 30);
    clock.now += 31 * day;
    EXPECT_EQ(chapters.getChapterTrashVos(bookId).size(), 1);
    EXPECT_EQ(ChapterManager::isTrashDateAhead(clock.now + 366 * day, clock.now), true);
    EXPECT_EQ(ChapterManager::isTrashDateAhead(clock.now + 364 * day, clock.now), false);
}

// Each name is either empty or one character over its limit. The refusal must come before anything
// is stored, so the change counters and the number of documents are compared around every call.
TEST_F(ChapterLifeTest, NamesOutsideTheLimitsAreRefusedWithTheEnginesMessage)
{
    const std::int64_t chapter = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    struct Case
    {
        const char *name;
        // The create calls return a record, so they are wrapped in coroutines that drop it to fit
        // this one signature. Those lambdas capture by reference and must outlive their tasks; the
        // cases array keeps them alive until the test ends.
        std::function<QCoro::Task<>()> call;
        QString message;
    } cases[] = {
        {"chapter title of 41", [&] { return chapters.modifyTitle(chapter, QString(41, QChar(0x5B57))); },
            QStringLiteral("文档14的属性\"title\"长度不正确[1,40]")},
        {"empty chapter title", [&] { return chapters.modifyTitle(chapter, QString()); },
            QStringLiteral("文档14的属性\"title\"长度不正确[1,40]")},
        {"volume name of 31",
            [&]() -> QCoro::Task<> {
                auto creating = volumes.createVolume(bookId, QString(31, QChar(0x5377)));
                co_await std::move(creating);
            },
            QStringLiteral("文档13的属性\"name\"长度不正确[1,30]")},
        {"empty book name",
            [&]() -> QCoro::Task<> {
                auto creating = books.create(QString(), FileValue {}, QString());
                co_await std::move(creating);
            },
            QStringLiteral("文档12的属性\"name\"长度不正确[1,20]")},
        {"book name of 21",
            [&]() -> QCoro::Task<> {
                auto creating = books.create(QString(21, QChar(0x4E66)), FileValue {}, QString());
                co_await std::move(creating);
            },
            QStringLiteral("文档12的属性\"name\"长度不正确[1,20]")},
    };
    for (const Case &c : cases) {
        const QString before = changedCounters();
        const qint64 documents = scalar(QStringLiteral("SELECT count(*) FROM `document`"));
        EXPECT_EQ(failure(c.call()), c.message) << c.name;
        EXPECT_EQ(changedCounters(), before) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `document`")), documents) << c.name;
    }
    EXPECT_EQ(row(chapter).title, QStringLiteral("第一章"));
}

// A trashed book and an id that does not exist give the same message, and the final count confirms
// that no chapter row was left by the refused calls.
TEST_F(ChapterLifeTest, NothingIsAddedToATrashedOrMissingBook)
{
    waitFor(books.trash({bookId}));
    EXPECT_EQ(failure(chapters.createEmptyChapter(bookId, 0)), QStringLiteral("书籍不存在或已被删除"));
    EXPECT_EQ(
        failure(volumes.createVolume(bookId, QStringLiteral("卷"))), QStringLiteral("书籍不存在或已被删除"));
    EXPECT_EQ(failure(chapters.createEmptyChapter(bookId + 1000, 0)), QStringLiteral("书籍不存在或已被删除"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`")), 0);
}

TEST_F(ChapterLifeTest, SearchThroughTheManagerSeesTheSavedText)
{
    const std::int64_t a = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    const std::int64_t inVolume = waitFor(
        chapters.createNewChapter(bookId, a, QStringLiteral("第1章"), QStringLiteral("夜色很深"), false, 4))
                                      .id;
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("楔子"), QStringLiteral("夜色"), false, 2));
    std::unique_ptr<ChapterSearchStream> search
        = chapters.searchByBookId(bookId, QStringLiteral("夜色"), QStringLiteral("#{color:1}"));
    QList<ChapterSearchVo> found;
    // Results arrive in pages through the signal, so they are gathered across pages. The
    // connection is made before waitUntil starts waiting, and the stream as context object ends it
    // when the stream is destroyed.
    QObject::connect(search.get(), &ChapterSearchStream::pageDelivered, search.get(),
        [&](const QList<ChapterSearchVo> &page) { found.append(page); });
    ASSERT_TRUE(waitUntil([&] { return search->isFinished(); }));
    ASSERT_EQ(found.size(), 2);
    // Search order differs from the contents tree: the volume has the lower top-level sort, 100
    // against 200, yet the chapter outside it is found first.
    EXPECT_EQ(found[1].chapterId, inVolume) << "chapters outside volumes come first";
    EXPECT_EQ(found[1].name(), QStringLiteral("第一卷·第1章"));
    // An unknown chapter id yields a readable message as the content instead of a failure.
    EXPECT_EQ(chapters.getChapterContentOpt(inVolume + 1000), QStringLiteral("加载章节内容失败"));
}

TEST_F(ChapterLifeTest, VolumesTrashWithTheirChaptersOrVanishWhenEmpty)
{
    const std::int64_t empty = waitFor(volumes.createVolume(bookId, QStringLiteral("空卷"))).id;
    const std::int64_t used = waitFor(volumes.createVolume(bookId, QStringLiteral("旧卷"))).id;
    const std::int64_t old = waitFor(chapters.createEmptyChapter(bookId, used)).id;
    const std::int64_t earlier = clock.now;
    waitFor(chapters.trashChapter(old));
    // Moving the clock a day on separates the two trash times; otherwise the check that the older
    // chapter keeps its own date could not fail.
    clock.now += day;
    waitFor(volumes.trashVolume(bookId, empty));
    EXPECT_FALSE(chapters.volumeDao().getVolume(empty).has_value())
        << "an empty volume never enters the trash";
    waitFor(volumes.trashVolume(bookId, used));
    EXPECT_EQ(chapters.volumeDao().getVolume(used)->trashedAt, clock.now);
    EXPECT_EQ(row(old).trashedAt, earlier) << "a chapter already in the trash keeps its time";
    // The count is 0 because one volume was deleted outright and the other is in the trash.
    EXPECT_EQ(volumes.getCount(bookId), 0);
    EXPECT_EQ(
        failure(volumes.modifyName(empty, QStringLiteral("新名"))), QStringLiteral("分卷不存在或已被删除"));
}

TEST_F(ChapterLifeTest, ImportedChaptersFollowTheEndAndCarrySyncState)
{
    const std::int64_t a = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    waitFor(chapters.createEmptyChapter(bookId, a));
    // One attribute list per chapter. Neither sort nor volume is among the attributes: the import
    // call supplies them, continuing after the existing chapter at 100 with 200 and 300 in list
    // order.
    QList<QList<DocumentAttrPtr>> imported;
    for (const QString &title : {QStringLiteral("导入一"), QStringLiteral("导入二")}) {
        imported.append({attr_values::of(DocBookChapter::markTitle(), title),
            attr_values::of(DocBookChapter::markContent(), QStringLiteral("正文")),
            attr_values::of(DocBookChapter::markWordCount(), 2),
            attr_values::of(DocBookChapter::markInputCursor(), -1),
            attr_values::of(DocBookChapter::markHistory(), FileValue {}),
            attr_values::of(DocBookChapter::markTrashedAt(), 0),
            attr_values::of(DocBookChapter::markCreatedAt(), clock.now),
            attr_values::of(DocBookChapter::markUpdatedAt(), clock.now)});
    }
    const QList<DocumentSpecialClient> records
        = waitFor(chapters.createChaptersByImport(bookId, a, imported));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(row(records[0].id).sort, 200);
    EXPECT_EQ(row(records[1].id).sort, 300);
    EXPECT_EQ(row(records[1].id).title, QStringLiteral("导入二"));
    const auto withSync = chapters.getContentsChapterWithSyncVos(bookId);
    ASSERT_EQ(withSync.size(), 3);
    EXPECT_EQ(withSync[2]->change, -1) << "created here, not uploaded yet";

    const std::int64_t firstChapterTime = clock.now - 5 * day;
    NewChapterOptions options;
    // Dates this chapter five days before the book was created, so the migration has an older time
    // to find. It must both return that time and store it as the book's createdAt.
    options.now = firstChapterTime;
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("前传"), QString(), false, 0, options));
    EXPECT_EQ(waitFor(chapters.migrationCreatedAt(bookId)), firstChapterTime);
    EXPECT_EQ(books.getBook(bookId)->createdAt, firstChapterTime);
}
