/*
 * Checks which chapter a writing page shows when it opens, and what becomes of a chapter read
 * ahead for it. In the first suite each case stores its chapters and volumes, names the title it
 * expects, and the test then opens a page without a chosen chapter and compares the controller's
 * current session with that title. The second suite starts the read ahead by hand on a page opened
 * on a known chapter, then either takes the result directly or lets the page get ready. Both work
 * on the fixture's one book, controller and model, so the book is laid out before the page opens.
 */
#include "module/book/volume_manager.h"
#include "session_fixture.h"
#include "tool/log/common_log.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A book's chapters as the case lays them out; the answer is the title of the chapter a page opened
// without a chosen chapter should show (empty: a new chapter).
struct ChosenChapter
{
    // Also becomes the last part of the test's name, so it must be unique in the suite and hold
    // only letters, digits and underscores.
    const char *name;
    // Takes the base fixture because the test class, which has this struct as its parameter, is
    // declared further down; the cases cast back to reach its helpers.
    std::function<QString(SessionFixture &fixture)> layOut;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; without
// it a failing case would be printed as raw bytes.
void PrintTo(const ChosenChapter &c, std::ostream *os)
{
    *os << c.name;
}

// The helpers are public because the cases' lambdas, which are not members, call them; through
// them the lambdas reach the fixture's protected managers and book id.
class WriterModelChoiceTest
    : public SessionFixture
    , public ::testing::WithParamInterface<ChosenChapter>
{
public:
    // Volume 0 puts the chapter at the top level of the book. The title doubles as the content,
    // hence the word count of title.size(). Waiting for the id makes the order of calls the order
    // of creation.
    std::int64_t chapterIn(std::int64_t volumeId, const QString &title)
    {
        return waitFor(chapters.createNewChapter(bookId, volumeId, title, title, false, title.size())).id;
    }
    std::int64_t volume(const QString &name) { return waitFor(volumes.createVolume(bookId, name)).id; }
    void markLastWritten(std::int64_t chapterId) { waitFor(books.modifyLastWriteChapter(bookId, chapterId)); }
    void trash(std::int64_t chapterId) { waitFor(chapters.trashChapter(chapterId)); }

    VolumeManager volumes {&clock};
};

} // namespace

TEST_P(WriterModelChoiceTest, APageWithoutAChosenChapterOpensTheOneToContinue)
{
    // Runs before the page is opened, so that the choice is made over the finished book.
    const QString expected = GetParam().layOut(*this);
    openBook(-1);
    waitFor(model->ready());
    // The page being ready is not taken to mean that a session is already current, so that is
    // waited for separately.
    ASSERT_TRUE(waitUntil([this] { return controller.currentSession() != nullptr; }));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    ASSERT_NE(session, nullptr);
    if (expected.isEmpty()) {
        // A chapter not stored yet has no positive id, and so no row whose title could be
        // compared.
        EXPECT_LE(session->editId(), 0) << "a book without chapters starts a new one";
        return;
    }
    // Stops here without a stored chapter, since row() unwraps an optional that would be empty.
    ASSERT_GT(session->editId(), 0);
    EXPECT_EQ(row(session->editId()).title, expected);
    EXPECT_EQ(model->editId(), session->editId());
}

INSTANTIATE_TEST_SUITE_P(Books, WriterModelChoiceTest,
    ::testing::Values(ChosenChapter {"NoChapterStartsANewOne", [](SessionFixture &) { return QString(); }},
        ChosenChapter {"TheLastWrittenChapter",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                t.chapterIn(0, QStringLiteral("第一章"));
                const std::int64_t second = t.chapterIn(0, QStringLiteral("第二章"));
                t.chapterIn(0, QStringLiteral("第三章"));
                // The middle of three is marked, so that neither taking the first chapter nor
                // taking the newest would pass.
                t.markLastWritten(second);
                return QStringLiteral("第二章");
            }},
        ChosenChapter {"ALastWrittenChapterInTheTrashFallsBackToTheFirst",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                t.chapterIn(0, QStringLiteral("第一章"));
                const std::int64_t second = t.chapterIn(0, QStringLiteral("第二章"));
                t.markLastWritten(second);
                // Trashed after it was marked, so the chapter last written is one the page must
                // not open.
                t.trash(second);
                return QStringLiteral("第一章");
            }},
        ChosenChapter {"TheFirstVolumeComesBeforeOlderChaptersOfALaterOne",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                const std::int64_t first = t.volume(QStringLiteral("第一卷"));
                const std::int64_t second = t.volume(QStringLiteral("第二卷"));
                // The later volume gets its chapter first: choosing by age would give 卷二的章,
                // choosing by volume order gives 卷一的章.
                t.chapterIn(second, QStringLiteral("卷二的章"));
                t.chapterIn(first, QStringLiteral("卷一的章"));
                return QStringLiteral("卷一的章");
            }},
        ChosenChapter {"ATopLevelChapterBeforeTheFirstVolume",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                t.chapterIn(0, QStringLiteral("楔子"));
                const std::int64_t volume = t.volume(QStringLiteral("第一卷"));
                t.chapterIn(volume, QStringLiteral("卷一的章"));
                return QStringLiteral("楔子");
            }},
        ChosenChapter {"AnEmptyVolumeIsPassedOver",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                // Created first, so the search meets a volume without chapters before it reaches
                // the one that has 卷一的章.
                t.volume(QStringLiteral("空卷"));
                const std::int64_t volume = t.volume(QStringLiteral("第一卷"));
                t.chapterIn(volume, QStringLiteral("卷一的章"));
                return QStringLiteral("卷一的章");
            }}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

class WriterModelReadAheadTest : public SessionFixture
{
};

} // namespace

// The chapter read ahead goes to the session of that chapter only, once; what no open took is
// dropped when the first open ends.
TEST_F(WriterModelReadAheadTest, AReadAheadIsTakenOnceByItsChapterAndDroppedAfterTheFirstOpen)
{
    const std::int64_t first = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    const std::int64_t second = createChapter(QStringLiteral("第二章"), QStringLiteral("承"));
    struct Case
    {
        const char *name;
        // Runs between the read ahead and the take; left empty where nothing happens in between.
        std::function<void(WriterModel &model)> before;
        std::int64_t taken;
        bool expected;
    };
    // In the third case `before` already takes the first chapter's result, so the take that is
    // checked finds none. In the fourth, opening the second chapter ends the first open, which
    // drops the result for the first.
    const Case cases[] = {
        {"its own chapter", {}, first, true},
        {"another chapter", {}, second, false},
        {"taken a second time", [](WriterModel &model) { model.takeReadAhead(model.param().chapterId); },
            first, false},
        {"after the author opened another chapter first",
            [this, second](
                WriterModel &model) { ASSERT_TRUE(waitFor(model.openChapter(chapterParam(second)))); },
            first, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriterModel &model = openBook(first);
        model.readAhead();
        if (c.before)
            c.before(model);
        EXPECT_EQ(model.takeReadAhead(c.taken).has_value(), c.expected);
        // Ends the model that the local reference names, so nothing may use it after this. The
        // editor goes too, and openBook() makes no new one, so the next round needs the one
        // created below.
        closePage();
        editor = std::make_unique<Editor>(&controller);
    }
}

// A read ahead that failed (its database could not be opened) only lost its head start: the session
// reads the chapter itself and opens it.
TEST_F(WriterModelReadAheadTest, AFailedReadAheadStillOpensTheChapter)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起承转合"));
    const QString path = WriterDatabaseUi::db().database().path();
    auto gate = std::make_shared<QSemaphore>();
    // Occupies the pool before the read ahead is asked for; the case relies on the read waiting
    // behind this task until the database file has been moved away.
    ChapterManager::chapterPool().start([gate] { gate->acquire(); });
    WriterModel &book = openBook(id);
    book.readAhead();
    // The read's own connection finds no database file while it runs.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    gate->release();
    // The read must have ended before the file comes back, or it could still find the database and
    // succeed.
    ChapterManager::chapterPool().waitForDone();
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    // Only now does the page open its chapter, with the database in place again, so the session's
    // own read can succeed.
    waitFor(book.ready());
    ASSERT_TRUE(waitUntil([&] {
        auto *open = qobject_cast<ChapterSession *>(controller.currentSession());
        return open && open->editId() == id;
    }));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    EXPECT_EQ(session->content(), QStringLiteral("起承转合"));
    // The author is told nothing, as the chapter opened all the same; the failure shows only in
    // the log.
    EXPECT_TRUE(toasts.isEmpty());
    // Brings the log file up to date before it is read back.
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("章节预读失败")))
        << "the failed read ahead is logged";
}
