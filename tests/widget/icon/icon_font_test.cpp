/*
 * Checks the icons both as SVG text and as painted pixels. An icon, given by enum value or exact
 * name, is turned into a document whose paths carry numbered colour slots, and a list of colours
 * replaces the defaults slot by slot. The tests go from the whole icon table through name lookup
 * and the choice of one colour to the rendered widget. A last test paints single glyphs by code
 * point.
 */
#include "testkit/case_name.h"
#include "widget/icon/icon_font.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

TEST(IconFontTest, EveryIconIsAValidSquareDocumentWithItsSlots)
{
    // The index is cast straight to the enum, so the values of IconNames must run from 0 to
    // kIconCount - 1 without gaps.
    for (int i = 0; i < kIconCount; ++i) {
        const auto icon = static_cast<IconNames>(i);
        const QByteArray svg = IconFont::svgText(icon, std::nullopt);
        ASSERT_FALSE(svg.isEmpty()) << iconName(icon).toStdString();
        QSvgRenderer renderer(svg);
        EXPECT_TRUE(renderer.isValid()) << iconName(icon).toStdString();
        // A common view box lets a widget scale every icon in the same way.
        EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 1024, 1024));
        // Every slot is used by at least one path, and no path names a slot the table lacks.
        const auto &defaults = iconDefinition(icon).defaults;
        // An icon with two defaults must contain data-slot="0" and data-slot="1", and must not
        // contain data-slot="2".
        for (int slot = 0; slot < defaults.size(); ++slot)
            EXPECT_TRUE(svg.contains(QStringLiteral("data-slot=\"%1\"").arg(slot).toLatin1()))
                << iconName(icon).toStdString() << " slot " << slot;
        // The closing quote in the pattern matters: without it, slot 1 would also be found in
        // data-slot="10".
        EXPECT_FALSE(svg.contains(QStringLiteral("data-slot=\"%1\"").arg(defaults.size()).toLatin1()));
    }
}

TEST(IconFontTest, NamesMatchExactly)
{
    // std::get throws when the variant holds the other type, so a name that is not resolved fails
    // the test here.
    EXPECT_EQ(std::get<IconNames>(IconFont::getIconNames(QStringLiteral("mima"))), IconNames::mima);
    EXPECT_EQ(std::get<IconNames>(IconFont::getIconNames(IconNames::mima)), IconNames::mima);
    // A name that matches no icon comes back as the string it was; case counts.
    EXPECT_TRUE(std::holds_alternative<QString>(IconFont::getIconNames(QStringLiteral("MIMA"))));
    EXPECT_EQ(IconFont::svgText(QStringLiteral("mima"), std::nullopt),
        IconFont::svgText(IconNames::mima, std::nullopt));
    // Such an unresolved name gives an empty document instead of some other icon.
    EXPECT_TRUE(IconFont::svgText(QStringLiteral("Mima"), std::nullopt).isEmpty());
}

// One call of getColor: the slot asked for, the caller's colours and the colour that must come
// back.
struct ColorCase
{
    const char *name;
    int slot;
    // No list and an empty list are different inputs, yet both lead to the default.
    std::optional<QStringList> colors;
    const char *expected;
};

class IconColorTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(IconColorTest, ListEntryOrDefault)
{
    const auto &c = GetParam();
    // "#242A39" stands for the slot's default, so a case expecting it shows that the list was not
    // used.
    EXPECT_EQ(
        IconFont::getColor(c.slot, c.colors, QStringLiteral("#242A39")), QString::fromLatin1(c.expected));
}

// In SlotMissing, slot 1 lies just past a list of one entry, so the default is taken. ThirdSlot
// shows that the slot is the plain index into the list: 2 picks the third colour.
INSTANTIATE_TEST_SUITE_P(Slots, IconColorTest,
    ::testing::Values(ColorCase {"FirstSlot", 0, QStringList {"#123456"}, "#123456"},
        ColorCase {"SlotMissing", 1, QStringList {"#123456"}, "#242A39"},
        ColorCase {"EmptyList", 0, QStringList {}, "#242A39"},
        ColorCase {"NoList", 0, std::nullopt, "#242A39"},
        ColorCase {"ThirdSlot", 2, QStringList {"#111111", "#222222", "#333333"}, "#333333"}),
    testkit::CaseName());

TEST(IconFontTest, RecolouredSlotReachesThePicture)
{
    // One colour on a two-slot icon changes slot 0 only.
    const QByteArray svg
        = IconFont::svgText(IconNames::shanchugongneng, QStringList {QStringLiteral("#FF0000")});
    EXPECT_TRUE(svg.contains("data-slot=\"0\" fill=\"#FF0000\""));
    // The list ends after one entry, so slot 1 keeps its own white.
    EXPECT_TRUE(svg.contains("data-slot=\"1\" fill=\"#FFFFFF\""));

    IconFont view(IconNames::shanchugongneng, 48, QStringList {QStringLiteral("#FF0000")});
    EXPECT_EQ(view.size(), QSize(48, 48));
    QImage image(48, 48, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the widget need not cover all of them.
    image.fill(Qt::transparent);
    view.render(&image);
    // The disc's edge (slot 0) is red; the bar across the middle (slot 1) is white.
    EXPECT_EQ(QColor(image.pixel(24, 8)).red(), 255);
    // White has a red part of 255 too; a green part of 0 is what tells red from it.
    EXPECT_EQ(QColor(image.pixel(24, 8)).green(), 0);
    EXPECT_EQ(QColor(image.pixel(24, 24)), QColor(Qt::white));
}

TEST(IconFontTest, StrokedSlotIsRecolouredToo)
{
    // The menu icons are line drawings: their slot colours the strokes.
    const QByteArray svg
        = IconFont::svgText(IconNames::ic_side_nav_data, QStringList {QStringLiteral("#FF0000")});
    EXPECT_TRUE(svg.contains("data-slot=\"0\" stroke=\"#FF0000\""));
    // The given colour must replace the default everywhere, not just in the first stroke.
    EXPECT_FALSE(svg.contains("#242A39"));

    IconFont view(IconNames::ic_side_nav_data, 48, QStringList {QStringLiteral("#FF0000")});
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image);
    // The upright axis at the left edge is red; the open space beside it stays empty.
    EXPECT_EQ(QColor(image.pixel(8, 24)), QColor(Qt::red));
    // An alpha of 0 here shows that the outline was stroked and not filled as a shape.
    EXPECT_EQ(qAlpha(image.pixel(30, 6)), 0);
}

TEST(GlyphIconTest, KnownGlyphsDrawAndUnknownOnesDoNot)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    for (uint glyph :
        {0xE698u, 0xE693u, 0xE6BDu, 0xE6FFu, 0xE700u, 0xE6C0u, 0xE69Cu, 0xE680u, 0xE717u, 0xE718u}) {
        image.fill(Qt::transparent);
        // The painter lives for one turn of the loop, so it has ended before the image is cleared
        // for the next glyph.
        QPainter painter(&image);
        EXPECT_TRUE(GlyphIcon::paintGlyph(painter, QRectF(0, 0, 20, 20), glyph, Qt::black))
            << std::hex << glyph;
    }
    QPainter painter(&image);
    // A code point without a drawing is reported by the return value, which a caller can act on.
    EXPECT_FALSE(GlyphIcon::paintGlyph(painter, QRectF(0, 0, 20, 20), 0xE6A1, Qt::black));
}

} // namespace
