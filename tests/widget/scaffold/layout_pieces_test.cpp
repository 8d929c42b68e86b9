/*
 * Pins the fixed sizes, colours and texts of small layout pieces: the label column of a setup row,
 * the clock text, the box decorations and the dialog container. The setup rows are driven by a
 * table, and the decoration is also painted into an image to see it reach the pixels.
 */
#include "testkit/case_name.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/dialog_container.h"
#include "widget/scaffold/app_setup_container.h"
#include "widget/scaffold/box_decoration.h"
#include "widget/scaffold/clock_label.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The two flags act independently: a hint adds 20 to the height, narrow takes 3 off the width, so
// both together give 161 by 80.
struct SetupCase
{
    const char *name;
    bool hint;
    bool narrow;
    QSize label;
};

class SetupContainerTest : public ::testing::TestWithParam<SetupCase>
{
};

TEST_P(SetupContainerTest, LabelColumnSize)
{
    AppSetupContainer::Options options;
    if (GetParam().hint)
        options.hint = QStringLiteral("仅对当前设备生效");
    options.narrow = GetParam().narrow;
    AppSetupContainer row(QStringLiteral("字体大小"), new QWidget, options);
    EXPECT_EQ(row.labelColumn()->size(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupContainerTest,
    ::testing::Values(SetupCase {"Plain", false, false, {164, 60}},
        SetupCase {"WithHint", true, false, {164, 80}}, SetupCase {"Narrow", false, true, {161, 60}},
        SetupCase {"NarrowWithHint", true, true, {161, 80}}),
    testkit::CaseName());

TEST(ClockTest, FormatsLocalTime)
{
    // Month, day, hour, minute and second are single digits, so the zero padding shows.
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 3));
    EXPECT_EQ(Clock::format(time), QStringLiteral("2026.03.07 09:05:03"));
}

TEST(DecorationTest, DialogAndCardDefaults)
{
    const auto dialog = dialogDecoration();
    EXPECT_EQ(dialog.radius, 6);
    EXPECT_EQ(dialog.shadowColor.rgba(), 0x33000000u);
    EXPECT_EQ(dialog.shadowOffset, QPointF(0, 8));
    EXPECT_EQ(dialog.shadowBlur, 40);
    EXPECT_EQ(dialog.color, themes::colorBackground());
    const auto card = cardShadow();
    EXPECT_EQ(card.radius, 12);
    EXPECT_EQ(card.shadowColor.rgba(), 0x141D1F4Bu);
    EXPECT_EQ(cardShadow(4).radius, 4);

    // Starts fully transparent, so any alpha found later was painted by the decoration.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The box covers y 20 to 60: (50, 40) is its centre, and (50, 65) lies 5 pixels under its
    // bottom edge.
    dialogDecoration(QColor(Qt::red)).paint(painter, QRectF(20, 20, 60, 40));
    painter.end();
    EXPECT_EQ(QColor(image.pixel(50, 40)), QColor(Qt::red));
    EXPECT_GT(qAlpha(image.pixel(50, 65)), 0); // shadow below the box
}

TEST(DialogContainerTest, FixedHeightWithCloseButton)
{
    DialogContainer container(new QWidget, 294);
    EXPECT_EQ(container.height(), 294);
    // Stops here on null, because the next line dereferences the button.
    ASSERT_NE(container.closeButton(), nullptr);
    EXPECT_EQ(container.closeButton()->size(), QSize(36, 36));
}

} // namespace
