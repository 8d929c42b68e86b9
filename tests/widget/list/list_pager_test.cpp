/*
 * Checks when a pager asks its source for the next page: while the rows leave room in the view,
 * when the scroll bar reaches the end, and when the wheel turns there. PagedList plays both sides,
 * as the scroll area with its rows and as the source that adds them, and counts the requests in
 * `asked`. Its constructor adds the first page itself, so `asked` is one less than the pages
 * loaded. Loading and layout go through the event loop, so tests wait for rows, range and state.
 */
#include "testkit/wait.h"
#include "widget/list/list_pager.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A list of rows 30 high in a 200-high view, grown by a source that answers pages of `perPage` rows
// while `pages` last; `empty` pages say there is more but bring no row.
class PagedList
{
public:
    PagedList(int pages, int perPage, bool empty = false)
        : _pages(pages)
        , _perPage(perPage)
        , _empty(empty)
    {
        area.resize(300, 200);
        area.setWidgetResizable(true);
        auto *rows = new QWidget;
        _column = new QVBoxLayout(rows);
        _column->setContentsMargins(0, 0, 0, 0);
        _column->setSpacing(0);
        // The stretch stays last and keeps a few rows at the top instead of spreading them over
        // the view.
        _column->addStretch();
        area.setWidget(rows);
        footer = new QLabel;
        ListPager::Source source;
        // The callbacks read this object's counters, so it has to stay in place while the pager
        // uses them.
        source.hasMore = [this] { return _loaded < _pages; };
        source.load = [this] { return load(); };
        source.rowCount = [this] { return _count; };
        ListPager::Texts texts;
        texts.idle = QStringLiteral("上拉加载");
        texts.noMore = QStringLiteral("没有更多了");
        pager = new ListPager(&area, std::move(source), texts);
        pager->setFooter(footer);
        area.show();
        addRows(_perPage);
        // Counted before the pager is told about the rows, because hasMore compares this number
        // with the pages.
        _loaded = 1;
        pager->rowsChanged();
    }
    // The footer is created without a parent and put into no layout here, so it is deleted by
    // hand.
    ~PagedList() { delete footer; }

    QScrollArea area;
    QLabel *footer = nullptr;
    ListPager *pager = nullptr;
    int asked = 0;

    int rows() const { return _count; }
    void wheelDown(Qt::ScrollPhase phase)
    {
        const QPointF at(50, 50);
        // One notch downwards. The phase is left to the caller because the pager treats a running
        // gesture and its end differently.
        QWheelEvent wheel(at, area.viewport()->mapToGlobal(at), QPoint(0, -30), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, phase, false);
        // A scroll area takes its wheel events at the viewport.
        QCoreApplication::sendEvent(area.viewport(), &wheel);
    }

private:
    QCoro::Task<bool> load()
    {
        ++asked;
        // The page counts as loaded even if it brings no row, and the answer is still true: an
        // empty page is not a failure.
        ++_loaded;
        if (!_empty)
            addRows(_perPage);
        co_return true;
    }
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *row = new QLabel(QStringLiteral("第%1行").arg(_count + 1));
            row->setFixedHeight(30);
            // Inserts before the stretch: with no rows yet the layout holds one item, so the first
            // goes to index 0.
            _column->insertWidget(_column->count() - 1, row);
            ++_count;
        }
    }

    int _pages;
    int _perPage;
    bool _empty;
    int _loaded = 0;
    int _count = 0;
    QVBoxLayout *_column = nullptr;
};

TEST(ListPagerTest, AsksWhileTheRowsDoNotFillTheViewThenAtTheEnd)
{
    PagedList list(5, 3);
    // 3 rows (90) and 6 (180) leave room in 200; 9 (270) fill it.
    ASSERT_TRUE(waitUntil([&] { return list.rows() == 9; }));
    // The first page was not asked for, so 9 rows mean two requests.
    EXPECT_EQ(list.asked, 2);
    // The range follows once the layout has run, which is later than the rows being added.
    ASSERT_TRUE(waitUntil([&] { return list.area.verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(list.pager->state(), ListPager::State::done);
    EXPECT_EQ(list.footer->text(), QStringLiteral("上拉加载"));

    list.area.verticalScrollBar()->setValue(list.area.verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return list.rows() == 12; })) << "the scroll bar moved to the end";
    ASSERT_TRUE(waitUntil([&] { return list.pager->state() == ListPager::State::done; }));
    {
        // At the end without a move the pager sees: only the wheel asks.
        QScrollBar *bar = list.area.verticalScrollBar();
        // With the bar's signals blocked the pager does not learn of the move, so it cannot ask by
        // itself. The block ends with this scope, before the wheel turns.
        const QSignalBlocker quiet(bar);
        bar->setValue(bar->maximum());
    }
    list.wheelDown(Qt::NoScrollPhase);
    // A wheel without phases does not say when it stops, so the pager first arms itself and loads
    // after a rest.
    EXPECT_EQ(list.pager->state(), ListPager::State::armed);
    EXPECT_EQ(list.footer->text(), QStringLiteral("准备加载更多啦"));
    ASSERT_TRUE(waitUntil([&] { return list.rows() == 15; })) << "the wheel at the end, once it rests";
    // The fifth of five pages is in, so hasMore is false now.
    ASSERT_TRUE(waitUntil([&] { return list.pager->state() == ListPager::State::noMore; }));
    EXPECT_EQ(list.footer->text(), QStringLiteral("没有更多了"));
    list.wheelDown(Qt::ScrollEnd);
    EXPECT_EQ(list.asked, 4) << "no page is left: nothing more is asked";
}

// A source that keeps saying there is more but brings no row is not asked again and again.
TEST(ListPagerTest, FillingStopsWhenAPageBringsNoRow)
{
    PagedList list(1000, 3, true);
    // The 3 rows take 90 of 200, so there is still room; the missing growth is what must end the
    // filling.
    ASSERT_TRUE(waitUntil([&] { return list.asked == 1 && list.pager->state() == ListPager::State::done; }));
    // Several turns of the event loop give a repeated request the chance to show itself.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(list.asked, 1);
    list.wheelDown(Qt::ScrollEnd);
    // The end of a gesture asks at once: the count is up without any waiting, where a wheel
    // without phases would only arm the pager.
    EXPECT_EQ(list.asked, 2) << "the author can still ask";
}

} // namespace
