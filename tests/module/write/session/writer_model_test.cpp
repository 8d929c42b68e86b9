#include "module/book/volume_manager.h"
#include "session_fixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A book's chapters as the case lays them out; the answer is the title of the chapter a page opened
// without a chosen chapter should show (empty: a new chapter).
struct ChosenChapter
{
    const char *name;
    std::function<QString(SessionFixture &fixture)> layOut;
};

void PrintTo(const ChosenChapter &c, std::ostream *os)
{
    *os << c.name;
}

class WriterModelChoiceTest
    : public SessionFixture
    , public ::testing::WithParamInterface<ChosenChapter>
{
public:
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
    const QString expected = GetParam().layOut(*this);
    openBook(-1);
    waitFor(model->ready());
    ASSERT_TRUE(waitUntil([this] { return controller.currentSession() != nullptr; }));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    ASSERT_NE(session, nullptr);
    if (expected.isEmpty()) {
        EXPECT_LE(session->editId(), 0) << "a book without chapters starts a new one";
        return;
    }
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
                t.markLastWritten(second);
                return QStringLiteral("第二章");
            }},
        ChosenChapter {"ALastWrittenChapterInTheTrashFallsBackToTheFirst",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                t.chapterIn(0, QStringLiteral("第一章"));
                const std::int64_t second = t.chapterIn(0, QStringLiteral("第二章"));
                t.markLastWritten(second);
                t.trash(second);
                return QStringLiteral("第一章");
            }},
        ChosenChapter {"TheFirstVolumeComesBeforeOlderChaptersOfALaterOne",
            [](SessionFixture &f) {
                auto &t = static_cast<WriterModelChoiceTest &>(f);
                const std::int64_t first = t.volume(QStringLiteral("第一卷"));
                const std::int64_t second = t.volume(QStringLiteral("第二卷"));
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
                t.volume(QStringLiteral("空卷"));
                const std::int64_t volume = t.volume(QStringLiteral("第一卷"));
                t.chapterIn(volume, QStringLiteral("卷一的章"));
                return QStringLiteral("卷一的章");
            }}),
    [](const auto &info) { return std::string(info.param.name); });
