/*
 * Tests the contents list of a book against a real store, together with the word counter and the
 * book preview. Chapters and volumes are written through the managers; the model reads them on the
 * contents pool, builds its rows and announces them by signal, and the tests wait on those signals
 * or on the refresh task. Several tests depend on the order in which a read, a change by the
 * author and the delivery of rows happen, and they force it by blocking the pool with a semaphore.
 * The preview tests reuse the same book fixture and drive their delay with a manual scheduler.
 */
#include "model/contents/contents_chapter_model.h"
#include "model/contents/write_words_info_model.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/book/book_store_fixture.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <utility>

#include <gtest/gtest.h>

namespace {

QString titles(const QList<ContentsVoPtr> &rows)
{
    QStringList parts;
    for (const ContentsVoPtr &row : rows) {
        // Volumes show in brackets and chapters by title. What is neither becomes "+", so a
        // volume's add row and the book's add row look the same and are told apart by position.
        if (auto *v = dynamic_cast<ContentsVolumeSortVo *>(row.get()))
            parts << QStringLiteral("[%1]").arg(v->name);
        else if (auto *c = dynamic_cast<ContentsChapterSortVo *>(row.get()))
            parts << c->title;
        else
            parts << QStringLiteral("+");
    }
    return parts.join(QLatin1Char(' '));
}

class ContentsChapterModelTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
    }

    ChapterManager chapters {&clock};
    VolumeManager volumes {&clock};
    BookManager books {&clock};
    std::int64_t bookId = 0;
};

TEST_F(ContentsChapterModelTest, RebuildsFromTheStoreAndFollowsTheDocumentWatch)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    const std::int64_t first = waitFor(chapters.createEmptyChapter(bookId, volumeId)).id;
    std::int64_t writing = first;
    // The model asks this function for the chapter being written instead of keeping a fixed id. It
    // captures the local by reference, so a test changes the author's chapter by assigning to the
    // variable, which has to outlive the model.
    ContentsChapterModel model(bookId, false, [&writing] { return writing; });
    QSignalSpy words(&model, &ContentsChapterModel::bookWordsChanged);
    EXPECT_TRUE(model.contents().isEmpty()) << "nothing before the first rebuild";

    model.ready();
    ASSERT_TRUE(waitUntil([&] { return model.hasBuilt(); }));
    // The first "+" closes the open volume and the second is the book's own add row. The chapter
    // being written stands right after its volume, hence index 1 below.
    EXPECT_EQ(titles(model.contents()), "[第一卷] 第一章 + +")
        << "the volume of the chapter being written opens";
    EXPECT_EQ(model.writingIndex().value_or(-1), 1);
    EXPECT_FALSE(words.isEmpty());

    // A change made elsewhere reaches the list through the watch, without a refresh call.
    const std::int64_t top = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    // The five rows are the volume, its chapter, its add row, the new top-level chapter and the
    // book's add row, which puts the new chapter at index 3.
    ASSERT_TRUE(waitUntil([&] { return model.contents().size() == 5; }));
    EXPECT_EQ(model.contents().at(3)->contentsId(), top) << "a top-level chapter after the last volume";
    waitFor(chapters.modifyTitle(first, QStringLiteral("序章")));
    ASSERT_TRUE(waitUntil([&] { return titles(model.contents()).contains(QStringLiteral("序章")); }));

    // After dispose the watch is gone.
    model.dispose();
    // This change is made after dispose, and one round of events gives a watch still connected the
    // chance to deliver it. The old rows stay readable from the disposed model.
    waitFor(volumes.modifyName(volumeId, QStringLiteral("新卷名")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(titles(model.contents()).contains(QStringLiteral("新卷名")));
}

// A page opened without a chapter may list its rows before it has chosen one: the choice, once
// known, marks its row, opens its volume and places it in view, without another read.
TEST_F(ContentsChapterModelTest, AChapterChosenAfterTheRowsIsMarkedOpenedAndPlaced)
{
    std::int64_t chosen = 0;
    // `chosen` is overwritten by each new chapter and so ends as the third chapter of the second
    // volume. Its volume has to be opened before the row can be listed.
    for (int v = 1; v <= 2; ++v) {
        const std::int64_t volumeId
            = waitFor(volumes.createVolume(bookId, QStringLiteral("第%1卷").arg(v))).id;
        for (int c = 0; c < 3; ++c)
            chosen = waitFor(chapters.createEmptyChapter(bookId, volumeId)).id;
    }
    std::int64_t writing = -1;
    ContentsChapterModel model(bookId, false, [&writing] { return writing; });
    QSignalSpy scrolls(&model, &ContentsChapterModel::scrollRequested);
    // Calling this before the first rows is allowed and starts no build; the refresh below has to
    // bring the rows.
    model.writingChosen();
    EXPECT_FALSE(model.hasBuilt()) << "nothing to mark before the rows";
    waitFor(model.refresh());
    EXPECT_EQ(titles(model.contents()), "[第1卷] [第2卷] +") << "no chapter chosen yet: every volume closed";

    writing = chosen;
    model.writingChosen();
    // Two volumes, the three chapters of the opened one, its add row and the book's add row make
    // 7. The chosen chapter follows two volumes and two chapters, so it is at index 4, the
    // position the scroll signal must carry too.
    ASSERT_EQ(model.contents().size(), 2 + 3 + 1 + 1) << "the second volume opens with its add row";
    EXPECT_EQ(model.contents().at(4)->contentsId(), chosen);
    EXPECT_EQ(model.writingIndex().value_or(-1), 4);
    EXPECT_EQ(model.writingId(), chosen);
    ASSERT_FALSE(scrolls.isEmpty());
    EXPECT_EQ(scrolls.last(), (QList<QVariant> {4, false}));
    const auto *row = dynamic_cast<const ContentsChapterVo *>(model.contents().at(4).get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->opened);

    // The same choice again changes nothing.
    const qsizetype placed = scrolls.size();
    model.writingChosen();
    EXPECT_EQ(scrolls.size(), placed);
}

// A chapter the editor shows after the rows were built takes the mark, also inside a closed volume,
// without a rebuild and without moving the view.
TEST_F(ContentsChapterModelTest, AChapterShownLaterTakesTheMarkInPlace)
{
    const std::int64_t first = waitFor(volumes.createVolume(bookId, QStringLiteral("第1卷"))).id;
    const std::int64_t second = waitFor(volumes.createVolume(bookId, QStringLiteral("第2卷"))).id;
    const std::int64_t shownFirst = waitFor(chapters.createEmptyChapter(bookId, first)).id;
    const std::int64_t shownLater = waitFor(chapters.createEmptyChapter(bookId, second)).id;
    std::int64_t writing = shownFirst;
    ContentsChapterModel model(bookId, false, [&writing] { return writing; });
    waitFor(model.refresh());
    ASSERT_EQ(model.writingId(), shownFirst);
    // Collects the ids of marked chapters both from the listed rows and from the child lists of
    // closed volumes. Open volumes are skipped in the second search because their chapters are
    // rows already and would be found twice.
    const auto marked = [&model] {
        QList<std::int64_t> ids;
        for (const ContentsVoPtr &row : model.contents()) {
            if (const auto *chapter = dynamic_cast<const ContentsChapterVo *>(row.get());
                chapter && chapter->opened)
                ids << chapter->id;
            if (const auto *volume = dynamic_cast<const ContentsVolumeVo *>(row.get());
                volume && !volume->expanded)
                for (const auto &inside : volume->chapters)
                    if (const auto *chapter = dynamic_cast<const ContentsChapterVo *>(inside.get());
                        chapter && chapter->opened)
                        ids << chapter->id;
        }
        return ids;
    };
    const QList<ContentsVoPtr> before = model.contents();
    QSignalSpy scrolls(&model, &ContentsChapterModel::scrollRequested);

    writing = shownLater;
    model.writingShown();
    EXPECT_EQ(model.writingId(), shownLater);
    EXPECT_EQ(marked(), QList<std::int64_t>({shownLater}));
    // The lists hold shared pointers, so equality means the very same row objects. A rebuild with
    // identical content would fail here.
    EXPECT_EQ(model.contents(), before) << "the same rows, the second volume still closed";
    EXPECT_TRUE(scrolls.isEmpty()) << "the view stays where it is";
}

// The first rows are built beside the read for the chapter written as the read starts; when the
// author's chapter changed before the rows came, they are built again for the new one.
TEST_F(ContentsChapterModelTest, FirstRowsFollowTheChapterWrittenWhenTheyCome)
{
    const std::int64_t first = waitFor(volumes.createVolume(bookId, QStringLiteral("第1卷"))).id;
    const std::int64_t second = waitFor(volumes.createVolume(bookId, QStringLiteral("第2卷"))).id;
    const std::int64_t early = waitFor(chapters.createEmptyChapter(bookId, first)).id;
    const std::int64_t late = waitFor(chapters.createEmptyChapter(bookId, second)).id;
    struct Case
    {
        const char *name;
        std::int64_t atStart;
        std::int64_t whenRead;
        bool reversedWhileReading;
        const char *shown;
    };
    // The signs stand for a marked chapter "*", an unmarked one "-", a volume in brackets and an
    // add row "+". In the second case the mark and the open volume both move to the late chapter.
    // In the third the book's add row comes first and the volumes swap, while the add row inside
    // the volume stays last.
    for (const Case &c : {Case {"unchanged", early, early, false, "[第1卷] * + [第2卷] +"},
             Case {"changed while reading", early, late, false, "[第1卷] [第2卷] * + +"},
             Case {"order reversed while reading", early, early, true, "+ [第2卷] [第1卷] * +"}}) {
        SCOPED_TRACE(c.name);
        std::int64_t writing = c.atStart;
        ContentsChapterModel model(bookId, false, [&writing] { return writing; });
        // The read waits until the changes are made: a read done before the refresh awaits it would
        // carry the refresh through at once.
        QThreadPool &pool = ChapterManager::contentsPool();
        const int threads = pool.maxThreadCount();
        auto gate = std::make_shared<QSemaphore>();
        // A shared pointer runs its deleter even when it holds null, so the gate opens on leaving
        // the scope, also when something above throws. Without it the blocked workers would hold
        // up the shared pool for later tests. On the normal path the gate is released twice, and
        // the surplus goes unused.
        const std::shared_ptr<void> open(nullptr, [gate, threads](void *) { gate->release(threads); });
        // One blocker for each worker occupies the whole pool, so the read started by refresh has
        // to queue behind them. With a single thread left free it could finish before the changes
        // below are made.
        for (int i = 0; i < threads; ++i)
            pool.start([gate] { gate->acquire(); });
        auto refreshing = model.refresh();
        // These changes fall between the start of the read and its delivery, which is the moment
        // under test. Releasing the gate must stay after them.
        writing = c.whenRead;
        if (c.reversedWhileReading)
            model.setReverse(true);
        gate->release(threads);
        waitFor(std::move(refreshing));
        QStringList shown;
        for (const ContentsVoPtr &row : model.contents()) {
            const auto *chapter = dynamic_cast<const ContentsChapterVo *>(row.get());
            if (chapter && chapter->opened)
                shown << QStringLiteral("*");
            else if (dynamic_cast<const ContentsChapterVo *>(row.get()))
                shown << QStringLiteral("-");
            else
                shown << titles({row});
        }
        EXPECT_EQ(shown.join(QLatin1Char(' ')), QString::fromUtf8(c.shown));
        EXPECT_EQ(model.writingId(), c.whenRead);
    }
}

// The first read lists the rows without their documents' sync state: no row claims a state before it
// is known. The marks follow in a read of their own, each as its document has it; a later read brings
// them with the rows.
TEST_F(ContentsChapterModelTest, SyncMarksFollowTheFirstRowsAndComeWithLaterOnes)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    const std::int64_t synced = waitFor(chapters.createEmptyChapter(bookId, volumeId)).id;
    const std::int64_t waiting = waitFor(chapters.createEmptyChapter(bookId, volumeId)).id;
    const std::int64_t conflicted = waitFor(chapters.createEmptyChapter(bookId, volumeId)).id;
    // The masks are set by SQL because the test needs exact values without running a sync. The
    // statement touches the document row alone.
    SqliteDatabase &db = WriterDatabaseUi::db().database();
    // Sets a chapter's document's masks as a sync would leave them.
    const auto setMasks = [&db](std::int64_t id, std::int64_t change, std::int64_t conflict) {
        SqliteStatement statement
            = db.prepare(QStringLiteral("UPDATE document SET change = ?1, conflict = ?2 WHERE id = ?3"));
        statement.bind(1, change);
        statement.bind(2, conflict);
        statement.bind(3, id);
        statement.exec();
    };
    setMasks(synced, 0, 0);
    setMasks(conflicted, 4, 4);
    // The mask of the new chapter is read from the store, not written down, so the comparison
    // later does not depend on its exact value. It has to be non-zero, or the waiting case would
    // look like the synced one.
    const std::int64_t waitingChange
        = waitFor(syncManager().getDocumentClient(waiting)).value_or(DocumentClient {}).change;
    ASSERT_NE(waitingChange, 0) << "a new chapter waits for its upload";

    std::int64_t writing = synced;
    ContentsChapterModel model(bookId, false, [&writing] { return writing; });
    // The map holds plain pointers into the model's rows. It has to be fetched again after each
    // read, as checkMarks does, because a new read may replace the rows.
    const auto chapterRows = [&model] {
        QHash<std::int64_t, const ContentsChapterWithSyncVo *> found;
        for (const ContentsVoPtr &row : model.contents()) {
            if (const auto *chapter = dynamic_cast<const ContentsChapterWithSyncVo *>(row.get()))
                found.insert(chapter->id, chapter);
        }
        return found;
    };
    QStringList firstListed;
    // Only the first listing is recorded; later ones return early as the list is filled by then.
    // The connection has to be made before ready(), and the state is written as text such as
    // "12:0", where 0 means it is not yet known.
    QObject::connect(&model, &ContentsChapterModel::contentsChanged, &model, [&] {
        if (!firstListed.isEmpty())
            return;
        for (const ContentsChapterWithSyncVo *chapter : chapterRows())
            firstListed << QStringLiteral("%1:%2").arg(chapter->id).arg(chapter->syncKnown);
    });
    QSignalSpy marks(&model, &ContentsChapterModel::syncMarksChanged);
    model.ready();
    // Waiting for the marks signal means the rows were listed and their marks applied, so both
    // stages can be checked from here on.
    ASSERT_TRUE(waitUntil([&] { return marks.size() == 1; }));
    ASSERT_EQ(firstListed.size(), 3);
    for (const QString &listed : std::as_const(firstListed))
        EXPECT_TRUE(listed.endsWith(QStringLiteral(":0"))) << listed.toStdString() << " listed with a state";

    struct Case
    {
        const char *name;
        std::int64_t id;
        std::int64_t change;
        std::int64_t conflict;
    };
    const Case cases[] = {
        {"synced", synced, 0, 0},
        {"waiting", waiting, waitingChange, 0},
        {"conflicted", conflicted, 4, 4},
    };
    // An ASSERT inside this lambda leaves the lambda and not the test. The text passed in `when`
    // tells which of the two calls a failure belongs to.
    const auto checkMarks = [&](const char *when) {
        const auto rows = chapterRows();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.name);
            const ContentsChapterWithSyncVo *row = rows.value(c.id);
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->syncKnown);
            EXPECT_EQ(row->change, c.change);
            EXPECT_EQ(row->conflict, c.conflict);
        }
    };
    checkMarks("after the first read");

    // A change read again through the watch lists the rows with their marks at once.
    waitFor(chapters.modifyTitle(synced, QStringLiteral("序章")));
    ASSERT_TRUE(waitUntil([&] { return titles(model.contents()).contains(QStringLiteral("序章")); }));
    // Puts the renamed chapter back to the 0 and 0 its case expects. The masks are written here by
    // SQL, so the test refreshes by itself before looking at the rows.
    setMasks(synced, 0, 0);
    waitFor(model.refresh());
    checkMarks("after a later read");
    EXPECT_EQ(marks.size(), 1) << "later reads bring the marks with the rows";
}

// The marks read that follows the first rows, held back on the contents pool until `gate` is
// released: the pool keeps one thread meanwhile.
class ContentsMarksHeldTest : public ContentsChapterModelTest
{
protected:
    void TearDown() override
    {
        // The order matters: a worker still waiting at the gate would make waitForDone hang, so
        // the gate is released first, also for a test that stopped early. The pool's size is
        // restored once it is idle, before the base fixture goes.
        gate->release(4);
        ChapterManager::contentsPool().waitForDone();
        ChapterManager::contentsPool().setMaxThreadCount(poolSize);
        ContentsChapterModelTest::TearDown();
    }

    // Holds the pool as the first rows are listed, before their marks read is queued.
    void holdMarksOf(ContentsChapterModel &model)
    {
        QThreadPool &pool = ChapterManager::contentsPool();
        poolSize = pool.maxThreadCount();
        // With a single worker, one blocking task is enough to hold whatever is queued after it.
        pool.setMaxThreadCount(1);
        QObject::connect(&model, &ContentsChapterModel::contentsChanged, &model, [this, &pool] {
            // The blocker is queued at the first listing alone. Later listings return here, or the
            // reads that follow them would be held as well and the tests would not end.
            if (std::exchange(heldOnce, true))
                return;
            // The task copies the shared pointer to the gate, so the semaphore lives as long as
            // the task does.
            pool.start([gate = gate] { gate->acquire(); });
        });
    }

    // Lists the rows and waits until their marks read is held.
    void listWithMarksHeld(ContentsChapterModel &model)
    {
        // The hold is connected before ready() so that the first listing cannot slip past it. A
        // failed ASSERT returns from this helper only, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        holdMarksOf(model);
        model.ready();
        ASSERT_TRUE(waitUntil([&] { return heldOnce; }));
    }

    // A chapter whose document is in conflict.
    void addConflictedChapter()
    {
        const std::int64_t id = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
        SqliteStatement conflict = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("UPDATE document SET conflict = 4 WHERE id = ?1"));
        conflict.bind(1, id);
        conflict.exec();
    }

    // The conflict value 4 is the one written by addConflictedChapter, and the two must stay in
    // step. Rows listed without their marks count as not known, so the total falls short until the
    // marks are there.
    bool allKnown(const ContentsChapterModel &model, int chapters) const
    {
        int known = 0;
        for (const ContentsVoPtr &row : model.contents()) {
            if (const auto *chapter = dynamic_cast<const ContentsChapterWithSyncVo *>(row.get()))
                known += chapter->syncKnown && chapter->conflict == 4 ? 1 : 0;
        }
        return known == chapters;
    }

    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    bool heldOnce = false;
    int poolSize = 2;
};

// A marks read that fails (its database cannot be opened) does not leave the rows without a mark:
// the rows are read once more, with their marks.
TEST_F(ContentsMarksHeldTest, AFailedMarksReadListsTheRowsAgainWithTheirMarks)
{
    addConflictedChapter();
    ContentsChapterModel model(bookId, false, [] { return std::int64_t(0); });
    QSignalSpy listed(&model, &ContentsChapterModel::contentsChanged);
    ASSERT_NO_FATAL_FAILURE(listWithMarksHeld(model));
    const QString path = WriterDatabaseUi::db().database().path();
    // The file is moved away while the marks read is held, so the read finds no database when the
    // gate opens. It is put back after the pool is done and before waitUntil runs events again, so
    // the second read can succeed.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    gate->release();
    ChapterManager::contentsPool().waitForDone();
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    EXPECT_TRUE(waitUntil([&] { return allKnown(model, 1); })) << "the row shows its conflict";
    // One listing comes from the first read and one from the repeated read; a third would mean
    // that the model keeps reading.
    EXPECT_EQ(listed.size(), 2) << "listed once more";
}

// Marks read for rows that a newer read has replaced are dropped; the newer rows bring their own.
TEST_F(ContentsMarksHeldTest, MarksOfAReplacedReadAreDropped)
{
    addConflictedChapter();
    ContentsChapterModel model(bookId, false, [] { return std::int64_t(0); });
    QSignalSpy marks(&model, &ContentsChapterModel::syncMarksChanged);
    ASSERT_NO_FATAL_FAILURE(listWithMarksHeld(model));
    // A newer read starts while the marks read waits.
    auto newer = model.refresh();
    gate->release();
    waitFor(std::move(newer));
    EXPECT_TRUE(allKnown(model, 1));
    EXPECT_TRUE(marks.isEmpty()) << "the older read's marks were applied";
}

TEST_F(ContentsChapterModelTest, UpdateCallbacksRunOnceAfterTheNextRebuild)
{
    waitFor(chapters.createEmptyChapter(bookId, 0));
    // No function for the chapter being written is given; the model must build without one.
    ContentsChapterModel model(bookId, false, {});
    QStringList ran;
    model.addContentsUpdateCallback([&] { ran << QStringLiteral("a"); });
    model.addContentsUpdateCallback([&] { ran << QStringLiteral("b"); });
    waitFor(model.refresh());
    EXPECT_TRUE(ran.isEmpty()) << "after the frame, not inside the rebuild";
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 2; }));
    // A second rebuild shows that the callbacks were used up: the list still holds "a" and "b"
    // once, in the order they were added.
    waitFor(model.refresh());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"a", "b"}));
}

TEST_F(ContentsChapterModelTest, StatisticsCountVolumesChaptersAndWords)
{
    // The totals use the word counts passed in, not the two-character texts: 1200 + 34 + 1000 =
    // 2234. The empty volume counts as a volume, and the chapter outside the volumes counts as a
    // chapter.
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    waitFor(chapters.createNewChapter(
        bookId, volumeId, QStringLiteral("一"), QStringLiteral("正文"), false, 1200));
    waitFor(
        chapters.createNewChapter(bookId, volumeId, QStringLiteral("二"), QStringLiteral("正文"), false, 34));
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("外"), QStringLiteral("正文"), false, 1000));
    waitFor(volumes.createVolume(bookId, QStringLiteral("空卷")));
    ContentsChapterModel model(bookId, false, {});
    waitFor(model.refresh());
    EXPECT_EQ(model.bookStatistics(), QStringLiteral("2卷，3章\n全书 2,234字"));
    EXPECT_EQ(model.bookWords(), 2234);
    // Expanding the volume does not count its chapters twice.
    model.toggleVolume(0);
    EXPECT_EQ(model.bookStatistics(), QStringLiteral("2卷，3章\n全书 2,234字"));
}

TEST(WriteWordsInfoModel, CountsWordsCharactersParagraphsChineseAndEnglish)
{
    struct Case
    {
        const char *name;
        QString text;
        WordCount expected;
    } cases[] = {
        {"mixed text", QStringLiteral("ab 中文\n\n\u3000x"), {5, 9, 2, 2, 2}},
        {"empty", QString(), {0, 0, 0, 0, 0}},
        {"a line of spaces is no paragraph", QStringLiteral("第一段\n \u3000\t\n第二段"), {6, 11, 2, 6, 0}},
        {"surrogate pairs count two units", QStringLiteral("𠀀字"), {3, 3, 1, 1, 0}},
        {"markup letters are words too", QStringLiteral("<b>粗</b>"), {8, 8, 1, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WordCount got = WriteWordsInfoModel::computeWordCount(c.text);
        EXPECT_EQ(got.words, c.expected.words);
        EXPECT_EQ(got.characters, c.expected.characters);
        EXPECT_EQ(got.paragraphs, c.expected.paragraphs);
        EXPECT_EQ(got.chineseCharacters, c.expected.chineseCharacters);
        EXPECT_EQ(got.englishWords, c.expected.englishWords);
    }
}

} // namespace

#include "model/contents/book_preview_model.h"
#include "testkit/clock/manual_scheduler.h"

namespace {

// Inherits the book and managers of the contents fixture. The tests of that fixture are not run
// again, since each belongs to its own suite.
class BookPreviewModelTest : public ContentsChapterModelTest
{
protected:
    // The entries as "<volume>/<title>", a "^" marking the first chapter of its volume.
    static QString entries(const BookPreviewModel &model)
    {
        QStringList parts;
        for (const ContentsPreviewVo &entry : model.contents())
            parts << (entry.isFirst ? QStringLiteral("^") : QString()) + entry.chapter.volumeName
                    + QLatin1Char('/') + entry.chapter.title;
        return parts.join(QLatin1Char(' '));
    }

    ManualScheduler scheduler;
};

TEST_F(BookPreviewModelTest, ListsVolumeLessChaptersFirstAndOpensTheChapterAskedFor)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    waitFor(chapters.createNewChapter(
        bookId, volumeId, QStringLiteral("一"), QStringLiteral("<b>正</b>文"), false, 2));
    waitFor(chapters.createNewChapter(bookId, volumeId, QStringLiteral("二"), {}, false, 0));
    // Created last but listed first, since chapters without a volume lead the preview under the
    // name 无名卷. That puts it at index 0, the same start used when no chapter is asked for or the
    // id is unknown.
    const std::int64_t outside
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("外"), {}, false, 0)).id;
    struct Case
    {
        const char *name;
        std::optional<std::int64_t> open;
        int start;
    } cases[] = {
        {"a chapter without a volume", outside, 0},
        {"no chapter asked for", std::nullopt, 0},
        {"a chapter that is not in the book", 987654, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same manual scheduler is passed for both scheduler arguments, so one advance drives
        // whatever waits on either.
        BookPreviewModel model(bookId, c.open, &scheduler, &scheduler);
        auto loading = model.loadContents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(model.contents().isEmpty()) << "the loading state lasts 300 ms";
        // The manual scheduler does not move by itself, so the 300 must be advanced before waiting
        // for the load; the other way round the wait would not end.
        scheduler.advance(300);
        waitFor(std::move(loading));
        EXPECT_EQ(entries(model), "^无名卷/外 ^第一卷/一 第一卷/二");
        EXPECT_EQ(model.startIndex(), c.start);
    }
}

TEST_F(BookPreviewModelTest, AnEmptyBookLoadsWithoutWaiting)
{
    BookPreviewModel model(bookId, std::nullopt, &scheduler, &scheduler);
    // No advance is made here, so the load can finish only if an empty book skips the 300 ms
    // delay.
    waitFor(model.loadContents());
    EXPECT_TRUE(model.contents().isEmpty());
    EXPECT_EQ(model.startIndex(), 0);
}

TEST_F(BookPreviewModelTest, ChapterTextLosesItsMarkupAndAMissingChapterSaysSo)
{
    const std::int64_t id = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("一"),
                                        QStringLiteral("前«粗 绿»正文‼后"), false, 4))
                                .id;
    // The part between « and » goes together with its marks, and the sign ‼ goes too, which leaves
    // 前, 正文 and 后. An id without a chapter gives a message to show instead of an empty text.
    EXPECT_EQ(BookPreviewModel::chapterText(id), QStringLiteral("前正文后"));
    EXPECT_EQ(BookPreviewModel::chapterText(987654), QStringLiteral("加载章节内容失败"));
}

} // namespace
