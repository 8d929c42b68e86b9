// Every icon and picture the program asks for is among its resources and draws something at the size
// it is shown at: no view falls back to a text stub or an empty box.
#include "desktop/page/home/write/feature/write_fullscreen.h"
#include "desktop/page/race/room/vm/spelling_seat_rules.h"
#include "desktop/page/rooming/room_card.h"
#include "module/write/write_feature_registry.h"
#include "testkit/case_name.h"
#include "widget/display/avatar.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/clock_label.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// The share of the square's pixels that the drawing covers.
double coverage(const QImage &image)
{
    qsizetype covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++covered;
        }
    }
    return double(covered) / double(image.width() * image.height());
}

QImage drawnGlyph(uint codePoint, int size, bool *known)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    *known = GlyphIcon::paintGlyph(painter, QRectF(0, 0, size, size), codePoint, Qt::black);
    return image;
}

struct GlyphCase
{
    const char *name;
    uint codePoint;
    int size;
};

class ProgramGlyphTest : public ::testing::TestWithParam<GlyphCase>
{
};

TEST_P(ProgramGlyphTest, DrawsAtItsSize)
{
    const GlyphCase &c = GetParam();
    bool known = false;
    const QImage image = drawnGlyph(c.codePoint, c.size, &known);
    ASSERT_TRUE(known) << std::hex << c.codePoint << " has no shape among the resources";
    EXPECT_GT(coverage(image), 0.03) << std::hex << c.codePoint;
    EXPECT_LT(coverage(image), 0.98) << std::hex << c.codePoint << " fills its whole square";
}

// The glyphs that the views name where they draw them (the write features and the platforms are
// read from the program's own tables below).
INSTANTIATE_TEST_SUITE_P(Views, ProgramGlyphTest,
    ::testing::Values(GlyphCase {"CloseButton", Glyphs::close, 20}, GlyphCase {"ListCheck", 0xE693, 16},
        GlyphCase {"MenuCheck", 0xE6BD, 16}, GlyphCase {"ChapterCheck", Glyphs::check, 16},
        GlyphCase {"Chevron", Glyphs::chevronRight, 16}, GlyphCase {"Ticked", Glyphs::ticked, 16},
        GlyphCase {"Unticked", Glyphs::unticked, 16}, GlyphCase {"RadioOn", 0xE6C0, 16},
        GlyphCase {"RadioOff", 0xE69C, 16}, GlyphCase {"ReportAddScreenshot", 0xE6C2, 26},
        GlyphCase {"SyncNormal", 0xE6C9, 28}, GlyphCase {"SyncFailed", 0xE6CE, 28},
        GlyphCase {"IslandOffline", 0xE717, 16}, GlyphCase {"IslandError", 0xE718, 28},
        GlyphCase {"StatWriteTime", 0xE71A, 22}, GlyphCase {"StatWords", 0xE720, 22},
        GlyphCase {"StatIdleSpells", 0xE721, 22}, GlyphCase {"StatBooks", 0xE723, 22},
        GlyphCase {"StatIdleTime", 0xE724, 22}, GlyphCase {"StatLatest", 0xE727, 22},
        GlyphCase {"StatEarliest", 0xE72A, 22}, GlyphCase {"StatDays", 0xE72D, 22},
        GlyphCase {"StatTotalTime", 0xE72E, 22}, GlyphCase {"StatDevices", 0xE72F, 22},
        GlyphCase {"RoomClose", 59032, 16}, GlyphCase {"RoomLeave", 59131, 16},
        GlyphCase {"RoomModify", 59128, 16}, GlyphCase {"SeatKick", uint(SpellingSeatRules::kickGlyph), 16},
        GlyphCase {"SeatReady", 0xE6A8, 16}, GlyphCase {"RankingPointer", 59119, 12},
        GlyphCase {"ChatMember", 59167, 12}, GlyphCase {"ToolImport", Glyphs::importText, 24},
        GlyphCase {"ToolExport", Glyphs::exportChapter, 24}, GlyphCase {"ToolPreview", Glyphs::preview, 24},
        GlyphCase {"ToolInformation", Glyphs::information, 24}, GlyphCase {"ToolFormat", Glyphs::format, 24},
        GlyphCase {"ToolHistory", Glyphs::history, 24}, GlyphCase {"ToolSensitive", Glyphs::sensitive, 24},
        GlyphCase {"ToolGlobalSearch", Glyphs::globalSearch, 24},
        GlyphCase {"ToolBackup", Glyphs::backup, 24}, GlyphCase {"ToolWriteRoom", Glyphs::writeRoom, 24},
        GlyphCase {"RaceNotice", Glyphs::notice, 16}, GlyphCase {"HallWordRace", Glyphs::wordRace, 20},
        GlyphCase {"HallTimeRace", Glyphs::timeRace, 20}, GlyphCase {"HallPadlock", Glyphs::padlock, 14},
        GlyphCase {"RoomCardLocked", Glyphs::locked, RoomCard::iconSize},
        GlyphCase {"RoomCardUnlocked", Glyphs::unlocked, RoomCard::iconSize},
        GlyphCase {"WriteRoomPower", Glyphs::power, 16},
        GlyphCase {"LeaveFullScreen", WriteFullscreenView::leaveGlyph, 18}),
    testkit::CaseName());

TEST(ProgramGlyphTables, EveryWriteFeatureHasItsIcon)
{
    WriteFeatureRegistry::buildWriteFeature([](const WriteFeature &) { return WriteFeaturePtr(); });
    const QList<WriteFeaturePtr> features = WriteFeatureRegistry::features();
    ASSERT_EQ(features.size(), 31);
    for (const WriteFeaturePtr &feature : features) {
        SCOPED_TRACE(feature->id.toStdString());
        bool known = false;
        const QImage image = drawnGlyph(feature->glyph, 18, &known);
        ASSERT_TRUE(known) << std::hex << feature->glyph;
        EXPECT_GT(coverage(image), 0.03);
    }
}

TEST(ProgramGlyphTables, EveryPlatformMarkHasItsIcon)
{
    for (quint32 platform = 1; platform <= 6; ++platform) {
        SCOPED_TRACE(platform);
        const std::optional<int> glyph = SpellingSeatRules::platformGlyph(platform);
        ASSERT_TRUE(glyph);
        bool known = false;
        const QImage image = drawnGlyph(uint(*glyph), 16, &known);
        ASSERT_TRUE(known) << std::hex << *glyph;
        EXPECT_GT(coverage(image), 0.03);
    }
    // The login devices' badges, by platform code 1 to 6.
    for (uint glyph : {59096u, 59100u, 59095u, 59097u, 59093u, 59099u}) {
        bool known = false;
        const QImage image = drawnGlyph(glyph, 24, &known);
        ASSERT_TRUE(known) << std::hex << glyph;
        EXPECT_GT(coverage(image), 0.03) << std::hex << glyph;
    }
}

struct PictureCase
{
    const char *name;
    QString asset;
    QSize size;
};

class ProgramPictureTest : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(ProgramPictureTest, IsAResourceThatDraws)
{
    const PictureCase &c = GetParam();
    const QString path = QStringLiteral(":/") + c.asset;
    ASSERT_TRUE(QFile::exists(path)) << c.asset.toStdString();
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (c.asset.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid()) << c.asset.toStdString();
        QPainter painter(&image);
        renderer.render(&painter);
    } else {
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull()) << c.asset.toStdString();
        QPainter painter(&image);
        painter.drawImage(image.rect(), picture);
    }
    EXPECT_GT(coverage(image), 0.05) << c.asset.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, ProgramPictureTest,
    ::testing::Values(PictureCase {"RaceBalanceStone",
                          QStringLiteral("assets/images/spelling/pic_pc_spelling_lingshi.svg"), {48, 48}},
        PictureCase {"RaceEmptyList",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_roomlist_none.svg"), {160, 120}},
        PictureCase {"RaceTargetCard",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_report_target_bg.svg"), {88, 88}},
        PictureCase {"RaceRuleReward",
            QStringLiteral("assets/images/spelling/pic_spelling_annousce_lingshi_able.svg"), {40, 40}},
        PictureCase {"RaceRulePenalty",
            QStringLiteral("assets/images/spelling/pic_spelling_annousce_lingshi_unable.svg"), {40, 40}},
        PictureCase {"RaceInRoomCircle",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_room_already_circle.svg"), {220, 220}},
        PictureCase {"RaceInRoomCard",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_room_already_card.svg"), {220, 160}},
        PictureCase {
            "RaceSystemAvatar", Avatar::defaultAsset(QStringLiteral("pic_avatar_spelling")), {48, 48}},
        PictureCase {"DefaultAvatar", Avatar::defaultAsset(QStringLiteral("pic_avatar")), {48, 48}},
        PictureCase {
            "DoorDay", QStringLiteral("assets/images/rooming/pic_darkroom_popup_gate_day.svg"), {40, 52}},
        PictureCase {
            "DoorNight", QStringLiteral("assets/images/rooming/pic_darkroom_popup_gate_night.svg"), {40, 52}},
        PictureCase {"PadlockDay", QStringLiteral("assets/images/rooming/ic_darkroom_popup_bg_lock_day.svg"),
            {56, 56}},
        PictureCase {"PadlockNight",
            QStringLiteral("assets/images/rooming/ic_darkroom_popup_bg_lock_night.svg"), {56, 56}},
        PictureCase {"EmptyContentDay", QStringLiteral("assets/images/pic_404_day.svg"), {240, 160}},
        PictureCase {"EmptyContentNight", QStringLiteral("assets/images/pic_404_night.svg"), {240, 160}},
        PictureCase {
            "ShopStone", QStringLiteral("assets/images/task/pic_store_lingshi_small.svg"), {20, 20}}),
    testkit::CaseName());

// The themed pictures are asked for by the current theme's name.
TEST(ProgramPictureNames, ThemedPicturesOfTheCurrentThemeExist)
{
    for (const QString &asset :
        {RoomCard::doorPicture(), RoomCard::padlockPicture(), PlaceholderEmpty().imagePath()})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + asset)) << asset.toStdString();
}

} // namespace
