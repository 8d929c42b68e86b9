#include "widget/display/elided_label.h"

#include <gtest/gtest.h>

namespace {

// A line cut at the width it is given, whole in its tooltip; whole again, without one, when it fits.
TEST(ElidedLabelTest, CutsAtItsWidthAndShowsTheWholeTextAsItsTooltip)
{
    ElidedLabel label;
    label.show();
    const QString text = QStringLiteral("03.05 更新：第一百二十章 夜色渐深，城门将闭，他加快了脚步");
    label.setFullText(text);
    const int whole = label.sizeHint().width();
    EXPECT_GE(whole, label.fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(label.minimumSizeHint().width(), 0) << "a layout may give it less";

    label.resize(whole / 2, label.sizeHint().height());
    EXPECT_TRUE(label.isElided());
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), whole / 2);
    EXPECT_EQ(label.toolTip(), text);

    label.resize(whole, label.sizeHint().height());
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.text(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

} // namespace
