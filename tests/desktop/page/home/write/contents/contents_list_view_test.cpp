#include "desktop/page/home/write/contents/contents_item_delegate.h"
#include "desktop/page/home/write/contents/contents_list_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QString>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Counts the list's viewport resizes. A list that keeps laying itself out is hidden, which stops
// it, so the test fails instead of spinning.
class ResizeCount : public QObject
{
public:
    explicit ResizeCount(ContentsListView *view)
        : _view(view)
    {
        view->viewport()->installEventFilter(this);
    }
    int resizes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && ++resizes == 100)
            _view->hide();
        return false;
    }

private:
    ContentsListView *_view;
};

// Rows that fit the list but leave less than the space after the last row: the list scrolls by
// that space, shows its bar once and settles. It used to hide and show its bar at every layout,
// each resize laying it out again, and spun forever.
TEST(ContentsListViewTest, RowsThatFitWithoutTheFootSpaceSettle)
{
    struct Case
    {
        const char *name;
        int rows;
        int spare; // viewport height left below the rows
    };
    const Case cases[] = {
        {"rows fill the view exactly", 10, 0},
        {"a little room under the rows", 10, 30},
        {"room for almost the whole foot", 6, ContentsListView::footSpace - 1},
        {"more rows than fit", 30, 0},
        {"room for the foot and more", 4, ContentsListView::footSpace + 10},
        {"no rows", 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel model;
        for (int i = 0; i < c.rows; ++i) {
            auto *item = new QStandardItem(QStringLiteral("第%1章").arg(i + 1));
            item->setSizeHint(QSize(200, ContentsItemDelegate::rowHeight));
            model.appendRow(item);
        }
        ContentsListView view;
        view.setModel(&model);
        view.resize(260, std::min(c.rows, 10) * ContentsItemDelegate::rowHeight + c.spare);
        ResizeCount count(&view);
        view.show();
        // Each turn delivers what the one before posted; a settled list posts nothing more.
        for (int turn = 0; turn < 50; ++turn)
            QCoreApplication::sendPostedEvents();
        const int settled = count.resizes;
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::sendPostedEvents();
        EXPECT_EQ(count.resizes, settled) << "the list still lays itself out";
        EXPECT_LE(count.resizes, 2);
        // An empty list has nothing to scroll to, the room after it included.
        const int wanted = c.rows == 0 ? 0
                                       : std::max(0,
                                           c.rows * ContentsItemDelegate::rowHeight
                                               + ContentsListView::footSpace - view.viewport()->height());
        EXPECT_EQ(view.verticalScrollBar()->maximum(), wanted);
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), wanted > 0);
    }
}

} // namespace
