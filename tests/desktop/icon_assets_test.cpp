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
double iconCoverage(const QImage &image)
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

// The glyph has its shape among the resources and covers part of its square, not all of it.
void expectIconGlyphDrawn(uint codePoint, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool known = false;
    {
        QPainter painter(&image);
        known = GlyphIcon::paintGlyph(painter, QRectF(0, 0, size, size), codePoint, Qt::black);
    }
    ASSERT_TRUE(known) << std::hex << codePoint << " has no shape among the resources";
    EXPECT_GT(iconCoverage(image), 0.03) << std::hex << codePoint;
    EXPECT_LT(iconCoverage(image), 0.98) << std::hex << codePoint << " fills its whole square";
}

struct IconGlyphCase
{
    const char *name;
    uint codePoint;
    int size;
};

class ProgramGlyphTest : public ::testing::TestWithParam<IconGlyphCase>
{
};

TEST_P(ProgramGlyphTest, DrawsAtItsSize)
{
    expectIconGlyphDrawn(GetParam().codePoint, GetParam().size);
}

// The glyphs that the views name where they draw them (the write features and the platforms are
// read from the program's own tables below).
INSTANTIATE_TEST_SUITE_P(Views, ProgramGlyphTest,
    ::testing::Values(IconGlyphCase {"CloseButton", Glyphs::close, 20},
        IconGlyphCase {"ListCheck", 0xE693, 16}, IconGlyphCase {"MenuCheck", 0xE6BD, 16},
        IconGlyphCase {"ChapterCheck", Glyphs::check, 16},
        IconGlyphCase {"Chevron", Glyphs::chevronRight, 16}, IconGlyphCase {"Ticked", Glyphs::ticked, 16},
        IconGlyphCase {"Unticked", Glyphs::unticked, 16}, IconGlyphCase {"RadioOn", 0xE6C0, 16},
        IconGlyphCase {"RadioOff", 0xE69C, 16}, IconGlyphCase {"ReportAddScreenshot", 0xE6C2, 26},
        IconGlyphCase {"SyncNormal", 0xE6C9, 28}, IconGlyphCase {"SyncFailed", 0xE6CE, 28},
        IconGlyphCase {"IslandOffline", 0xE717, 16}, IconGlyphCase {"IslandError", 0xE718, 28},
        IconGlyphCase {"StatWriteTime", 0xE71A, 22}, IconGlyphCase {"StatWords", 0xE720, 22},
        IconGlyphCase {"StatIdleSpells", 0xE721, 22}, IconGlyphCase {"StatBooks", 0xE723, 22},
        IconGlyphCase {"StatIdleTime", 0xE724, 22}, IconGlyphCase {"StatLatest", 0xE727, 22},
        IconGlyphCase {"StatEarliest", 0xE72A, 22}, IconGlyphCase {"StatDays", 0xE72D, 22},
        IconGlyphCase {"StatTotalTime", 0xE72E, 22}, IconGlyphCase {"StatDevices", 0xE72F, 22},
        IconGlyphCase {"RoomClose", 59032, 16}, IconGlyphCase {"RoomLeave", 59131, 16},
        IconGlyphCase {"RoomModify", 59128, 16},
        IconGlyphCase {"SeatKick", uint(SpellingSeatRules::kickGlyph), 16},
        IconGlyphCase {"SeatReady", 0xE6A8, 16}, IconGlyphCase {"RankingPointer", 59119, 12},
        IconGlyphCase {"ChatMember", 59167, 12}, IconGlyphCase {"ToolImport", Glyphs::importText, 24},
        IconGlyphCase {"ToolExport", Glyphs::exportChapter, 24},
        IconGlyphCase {"ToolPreview", Glyphs::preview, 24},
        IconGlyphCase {"ToolInformation", Glyphs::information, 24},
        IconGlyphCase {"ToolFormat", Glyphs::format, 24}, IconGlyphCase {"ToolHistory", Glyphs::history, 24},
        IconGlyphCase {"ToolSensitive", Glyphs::sensitive, 24},
        IconGlyphCase {"ToolGlobalSearch", Glyphs::globalSearch, 24},
        IconGlyphCase {"ToolBackup", Glyphs::backup, 24},
        IconGlyphCase {"ToolWriteRoom", Glyphs::writeRoom, 24},
        IconGlyphCase {"RaceNotice", Glyphs::notice, 16},
        IconGlyphCase {"HallWordRace", Glyphs::wordRace, 20},
        IconGlyphCase {"HallTimeRace", Glyphs::timeRace, 20},
        IconGlyphCase {"HallPadlock", Glyphs::padlock, 14},
        IconGlyphCase {"RoomCardLocked", Glyphs::locked, RoomCard::iconSize},
        IconGlyphCase {"RoomCardUnlocked", Glyphs::unlocked, RoomCard::iconSize},
        IconGlyphCase {"WriteRoomPower", Glyphs::power, 16}, IconGlyphCase {"QuickInputAdd", Glyphs::add, 16},
        IconGlyphCase {"QuickInputManage", Glyphs::contents, 16},
        IconGlyphCase {"FindPrevious", Glyphs::chevronUp, 14},
        IconGlyphCase {"FindNext", Glyphs::chevronDown, 14},
        IconGlyphCase {"ContentsWaiting", Glyphs::waitingUpload, 12},
        IconGlyphCase {"ContentsConflict", Glyphs::conflict, 12},
        IconGlyphCase {"LeaveFullScreen", WriteFullscreenView::leaveGlyph, 18}),
    testkit::CaseName());

TEST(ProgramGlyphTables, EveryWriteFeatureHasItsIcon)
{
    WriteFeatureRegistry::buildWriteFeature([](const WriteFeature &) { return WriteFeaturePtr(); });
    const QList<WriteFeaturePtr> features = WriteFeatureRegistry::features();
    ASSERT_EQ(features.size(), 31);
    for (const WriteFeaturePtr &feature : features) {
        SCOPED_TRACE(feature->id.toStdString());
        expectIconGlyphDrawn(feature->glyph, 18);
    }
}

TEST(ProgramGlyphTables, EveryPlatformMarkHasItsIcon)
{
    for (quint32 platform = 1; platform <= 6; ++platform) {
        SCOPED_TRACE(platform);
        const std::optional<int> glyph = SpellingSeatRules::platformGlyph(platform);
        ASSERT_TRUE(glyph);
        expectIconGlyphDrawn(uint(*glyph), 16);
    }
    // The login devices' badges, by platform code 1 to 6.
    for (uint glyph : {59096u, 59100u, 59095u, 59097u, 59093u, 59099u})
        expectIconGlyphDrawn(glyph, 24);
}

struct IconPictureCase
{
    const char *name;
    QString asset;
    QSize size;
};

class ProgramPictureTest : public ::testing::TestWithParam<IconPictureCase>
{
};

TEST_P(ProgramPictureTest, IsAResourceThatDraws)
{
    const IconPictureCase &c = GetParam();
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
        QPainter(&image).drawImage(image.rect(), picture);
    }
    EXPECT_GT(iconCoverage(image), 0.05) << c.asset.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, ProgramPictureTest,
    ::testing::Values(IconPictureCase {"RaceBalanceStone",
                          QStringLiteral("assets/images/spelling/pic_pc_spelling_lingshi.svg"), {48, 48}},
        IconPictureCase {"RaceEmptyList",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_roomlist_none.svg"), {160, 120}},
        IconPictureCase {"RaceTargetCard",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_report_target_bg.svg"), {88, 88}},
        IconPictureCase {"RaceRuleReward",
            QStringLiteral("assets/images/spelling/pic_spelling_annousce_lingshi_able.svg"), {40, 40}},
        IconPictureCase {"RaceRulePenalty",
            QStringLiteral("assets/images/spelling/pic_spelling_annousce_lingshi_unable.svg"), {40, 40}},
        IconPictureCase {"RaceInRoomCircle",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_room_already_circle.svg"), {220, 220}},
        IconPictureCase {"RaceInRoomCard",
            QStringLiteral("assets/images/spelling/pic_pc_spelling_room_already_card.svg"), {220, 160}},
        IconPictureCase {
            "RaceSystemAvatar", Avatar::defaultAsset(QStringLiteral("pic_avatar_spelling")), {48, 48}},
        IconPictureCase {"DefaultAvatar", Avatar::defaultAsset(QStringLiteral("pic_avatar")), {48, 48}},
        IconPictureCase {
            "DoorDay", QStringLiteral("assets/images/rooming/pic_darkroom_popup_gate_day.svg"), {40, 52}},
        IconPictureCase {
            "DoorNight", QStringLiteral("assets/images/rooming/pic_darkroom_popup_gate_night.svg"), {40, 52}},
        IconPictureCase {"PadlockDay",
            QStringLiteral("assets/images/rooming/ic_darkroom_popup_bg_lock_day.svg"), {56, 56}},
        IconPictureCase {"PadlockNight",
            QStringLiteral("assets/images/rooming/ic_darkroom_popup_bg_lock_night.svg"), {56, 56}},
        IconPictureCase {"EmptyContentDay", QStringLiteral("assets/images/pic_404_day.svg"), {240, 160}},
        IconPictureCase {"EmptyContentNight", QStringLiteral("assets/images/pic_404_night.svg"), {240, 160}},
        IconPictureCase {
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
