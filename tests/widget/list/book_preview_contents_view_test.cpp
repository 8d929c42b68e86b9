/*
 * Checks how the contents panel places and selects chapters in a list grouped by volume. book()
 * makes the entries with ids counting up from 101, so an id minus 101 is its row index, and make()
 * shows them in a fixed 360 x 520 view. Setting a chapter scrolls the list so that one row stays
 * visible above it, while a click reports the id through the callback and must not scroll.
 */
#include "testkit/wait.h"
#include "widget/list/book_preview_contents_view.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The ids run on across volumes: book(2, 40) gives 101 to 180. The flag at the end of an entry is
// true for the first chapter of each volume.
QList<ContentsPreviewVo> book(int volumes, int chaptersEach)
{
    QList<ContentsPreviewVo> entries;
    qint64 id = 100;
    for (int v = 1; v <= volumes; ++v) {
        for (int c = 1; c <= chaptersEach; ++c)
            entries.append(
                {{++id, 2000, QStringLiteral("第%1卷").arg(v), QStringLiteral("第%1章").arg(c)}, c == 1});
    }
    return entries;
}

class PreviewContentsTest : public ::testing::Test
{
protected:
    void make(QList<ContentsPreviewVo> entries, qint64 chapter)
    {
        _view = std::make_unique<BookPreviewContentsView>(
            360, [this](ContentsPreviewVo entry) -> QCoro::Task<> {
                _selected.append(entry.chapter.id);
                co_return;
            });
        _view->resize(360, 520);
        _view->setContents(std::move(entries));
        // Set after the contents, since the chapter is looked up by its id among them.
        _view->setChapterId(chapter);
        _view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_view.get()));
    }

    std::unique_ptr<BookPreviewContentsView> _view;
    QList<qint64> _selected;
};

TEST_F(PreviewContentsTest, TheChapterBeingReadIsTheSecondRow)
{
    // The first chapter has no row above it, so the list simply stays at the top.
    make(book(1, 30), 101);
    EXPECT_EQ(_view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(_view->firstVisibleIndex(), 0);
    _view->setChapterId(110); // the tenth
    // Id 110 has index 9, so row 8 comes first and the chapter second.
    EXPECT_EQ(_view->firstVisibleIndex(), 8);
    EXPECT_EQ(_view->contents().at(9).chapter.id, 110);
    EXPECT_EQ(_view->currentChapterId(), 110);
}

TEST_F(PreviewContentsTest, ClickingARowSelectsItWithoutAJump)
{
    make(book(3, 20), 101);
    // Kept from before the click, as the chapter clicked would otherwise be moved to the second
    // row.
    const int before = _view->verticalScrollBar()->value();
    const QRect row = _view->rowRect(4);
    QTest::mouseClick(_view->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !_selected.isEmpty(); }, 5000));
    EXPECT_EQ(_selected.first(), _view->contents().at(4).chapter.id);
    // Waited for separately, because the callback may have run before the view takes over the new
    // chapter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return _view->currentChapterId() == _selected.first(); }, 5000));
    // The preview then reports the chapter it turned to: nothing moves.
    _view->setChapterId(_selected.first());
    EXPECT_EQ(_view->verticalScrollBar()->value(), before);
}

TEST_F(PreviewContentsTest, AStickyHeaderTakesClicksOnTopOfTheList)
{
    make(book(2, 40), 120);
    // The first visible row lies under the sticky header of its volume.
    EXPECT_EQ(_view->indexAt(QPoint(100, 10)), -1);
}

TEST_F(PreviewContentsTest, EmptyAndLongContents)
{
    make({}, 0);
    EXPECT_EQ(_view->firstVisibleIndex(), -1);
    // Painting must also work with no rows to draw.
    EXPECT_FALSE(_view->grab().isNull());
    _view->setContents(book(50, 100));
    _view->setChapterId(100 + 4321);
    // Id 4421 has index 4320 among 5000 rows, so row 4319 leads.
    EXPECT_EQ(_view->firstVisibleIndex(), 4319);
    // A tall window gets the full 520, a low one less.
    EXPECT_EQ(BookPreviewContentsView::panelHeight(1080), 520);
    EXPECT_EQ(BookPreviewContentsView::panelHeight(600), 480);
}

} // namespace
