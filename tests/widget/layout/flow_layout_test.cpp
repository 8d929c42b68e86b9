#include "widget/layout/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct FlowCase
{
    const char *name;
    int width;
    // The line of each of the four 60-wide items.
    QList<int> lines;
};

// Four items 60 x 20 with 6 between them: a line holds as many as fit, and the height follows.
TEST(FlowLayoutTest, ItemsGoOnInANewLineWhereTheWidthEnds)
{
    const FlowCase cases[] = {
        {"all in one line", 258, {0, 0, 0, 0}},
        {"one pixel short of the fourth", 257, {0, 0, 0, 1}},
        {"two a line", 126, {0, 0, 1, 1}},
        {"narrower than one item", 40, {0, 1, 2, 3}},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget box;
        auto *flow = new FlowLayout(&box, 6, 6);
        QList<QWidget *> items;
        for (int i = 0; i < 4; ++i) {
            auto *item = new QWidget(&box);
            item->setFixedSize(60, 20);
            flow->addWidget(item);
            items << item;
        }
        const int lines = c.lines.last() + 1;
        EXPECT_EQ(flow->heightForWidth(c.width), lines * 20 + (lines - 1) * 6);
        flow->setGeometry(QRect(0, 0, c.width, flow->heightForWidth(c.width)));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(items[i]->y(), c.lines[i] * 26) << i;
        EXPECT_EQ(items[1]->x(), c.lines[1] == 0 ? 66 : 0);
    }
}

} // namespace
