#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "module/book/outline_manager.h"
#include "module/book/volume_manager.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "testkit/wait.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

class ContentsNewChapterOnPageTest : public WritePageTest
{
protected:
    VolumeManager volumes {&clock};
};

// "新建章" puts the chapter into the volume of the chapter in the editor's current tab; with an
// outline in that tab it goes to the book's top level. Either way the editor opens it.
TEST_F(ContentsNewChapterOnPageTest, NewChapterFollowsTheCurrentTabAndOpensInTheEditor)
{
    struct Case
    {
        const char *name;
        bool outlineOpen;
        const char *volume;
    };
    const Case cases[] = {
        {"chapter of a volume in the current tab", false, "第一卷"},
        {"outline in the current tab", true, "第二卷"},
    };
    for (const Case &c : cases) {
        const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QString::fromUtf8(c.volume))).id;
        const std::int64_t written
            = waitFor(chapters.createNewChapter(
                          bookId, volumeId, QStringLiteral("第1章 开端"), QStringLiteral("正文"), false, 2))
                  .id;
        auto page = openPage(written);
        ASSERT_TRUE(shows(*page, written)) << c.name;
        WriterModel *model = page->vm()->writerModel();
        if (c.outlineOpen) {
            const std::int64_t outlineId
                = waitFor(outlineManager().createNewOutline(bookId, 1, QStringLiteral("主线"), QString(), 0))
                      .id;
            WriteOutlineParam param;
            param.bookId = bookId;
            param.outlineId = outlineId;
            ASSERT_TRUE(waitFor(model->openOutline(param))) << c.name;
            ASSERT_TRUE(waitUntil([&] {
                return qobject_cast<OutlineSession *>(model->sessionOpt()) != nullptr;
            })) << c.name;
        }
        ChapterContentsView *contents = page->contentsView();
        ASSERT_NE(contents, nullptr) << c.name;
        ASSERT_TRUE(waitUntil([&] { return contents->listModel()->rowCount() > 0; })) << c.name;

        QTest::mouseClick(contents->newChapterButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            auto *chapter = qobject_cast<ChapterSession *>(model->sessionOpt());
            return chapter && chapter->editId() != written && page->editController()->inputOpt();
        })) << c.name;
        auto *opened = qobject_cast<ChapterSession *>(model->sessionOpt());
        const std::int64_t created = opened->editId();
        const std::optional<BookChapterPo> row = chapters.getChapter(created);
        ASSERT_TRUE(row.has_value()) << c.name;
        const std::int64_t expected = c.outlineOpen ? 0 : volumeId;
        EXPECT_EQ(row->volumeId, expected) << c.name;
        EXPECT_EQ(opened->param().volumeId, expected) << c.name;
        EXPECT_EQ(row->bookId, bookId) << c.name;
        EXPECT_EQ(page->editController()->getTitle(), row->title) << c.name;
        EXPECT_TRUE(page->editController()->getContent().isEmpty()) << c.name;
        EXPECT_TRUE(toasts.isEmpty()) << c.name << ": " << toasts.join(QLatin1Char('|')).toStdString();
        // The tree lists the new chapter.
        EXPECT_TRUE(waitUntil([&] {
            for (int i = 0; i < contents->listModel()->rowCount(); ++i) {
                if (contents->listModel()->index(i).data().toString() == row->title)
                    return true;
            }
            return false;
        })) << c.name;
    }
}

// A click on "新建章" leaves the keyboard where it was: the space bar then types into the chapter
// instead of pressing the button again.
TEST_F(ContentsNewChapterOnPageTest, TheSpaceBarAfterANewChapterMakesNoOther)
{
    const std::int64_t written
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("第1章"), QString(), false, 2)).id;
    auto page = openPage(written);
    ASSERT_TRUE(shows(*page, written));
    WriterModel *model = page->vm()->writerModel();
    ChapterContentsView *contents = page->contentsView();
    ASSERT_NE(contents, nullptr);
    page->editController()->showKeyboard();
    QWidget *typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);

    QTest::mouseClick(contents->newChapterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto *chapter = qobject_cast<ChapterSession *>(model->sessionOpt());
        return chapter && chapter->editId() != written;
    }));
    const std::int64_t created = model->sessionOpt()->editId();
    const qint64 count = scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`"));
    EXPECT_NE(QApplication::focusWidget(), contents->newChapterButton());
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
    QTest::keyClick(focused, Qt::Key_Space);
    settleEvents(300);
    EXPECT_EQ(model->sessionOpt()->editId(), created);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`")), count)
        << "no chapter made by the space bar";
}

} // namespace
