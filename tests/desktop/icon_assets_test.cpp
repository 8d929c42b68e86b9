// Every icon and picture the program asks for is among its resources and draws something at the size
// it is shown at: no view falls back to a text stub or an empty box.
#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/write/feature/feature_icon.h"
#include "desktop/page/home/write/feature/write_fullscreen.h"
#include "desktop/page/home/write/proof/correcting_view.h"
#include "desktop/page/home/write/quick_input/quick_input_chip_area.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/race/room/vm/spelling_seat_rules.h"
#include "desktop/page/rooming/room_card.h"
#include "module/write/write_feature_registry.h"
#include "testkit/case_name.h"
#include "testkit/services/services_test.h"
#include "widget/display/avatar.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/clock_label.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The share of the square's pixels that the drawing covers.
double iconCoverage(const QImage &image)
{
    // A pixel counts as soon as its alpha is above zero, so the faint antialiased edge of a shape
    // weighs as much as its solid middle. The result measures how far a drawing reaches, not how
    // dark it is.
    qsizetype covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++covered;
        }
    }
    // Both sides are cast before the division, since dividing the integers would give 0 for
    // anything short of full coverage. The image must not be empty: 0 / 0 is not a number here,
    // and every comparison with it fails.
    return double(covered) / double(image.width() * image.height());
}

// The glyph has its shape among the resources and covers part of its square, not all of it.
void expectIconGlyphDrawn(uint codePoint, int size)
{
    // A new QImage holds uninitialised pixels. Without the transparent fill, leftover alpha values
    // would count as drawing.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool known = false;
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are counted. The result is kept outside the block for the same reason.
        QPainter painter(&image);
        known = GlyphIcon::paintGlyph(painter, QRectF(0, 0, size, size), codePoint, Qt::black);
    }
    // A fatal assertion leaves only this function. A test that calls it in a loop goes on with its
    // next glyph, so one run reports every glyph that has no shape.
    ASSERT_TRUE(known) << std::hex << codePoint << " has no shape among the resources";
    // The lower bound catches a glyph that is known but leaves next to nothing, the upper one a
    // solid block. At size 16 the square has 256 pixels: 0.03 of them is 7.68 and 0.98 is 250.88,
    // so between 8 and 250 covered pixels pass.
    EXPECT_GT(iconCoverage(image), 0.03) << std::hex << codePoint;
    EXPECT_LT(iconCoverage(image), 0.98) << std::hex << codePoint << " fills its whole square";
}

// One glyph as a view shows it. The size is the side of the square in pixels, and the same glyph
// may appear in several rows, because a shape that draws well at 20 can still vanish or clog at
// 10.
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
        IconGlyphCase {"LeaveFullScreen", WriteFullscreenView::leaveGlyph, 18},
        IconGlyphCase {"CaptionBack", Glyphs::chevronLeft, 20},
        IconGlyphCase {"CaptionMinimise", Glyphs::minimise, 14},
        IconGlyphCase {"CaptionMaximise", Glyphs::maximise, 12},
        IconGlyphCase {"CaptionClose", Glyphs::close, 14},
        IconGlyphCase {"HeaderSettings", Glyphs::settings, FeatureIcon::size},
        IconGlyphCase {"CollapseLeft", Glyphs::chevronLeft, 12},
        IconGlyphCase {"CollapseRight", Glyphs::chevronRight, 12},
        IconGlyphCase {"MoreActions", Glyphs::more, 16}, IconGlyphCase {"Help", Glyphs::help, 16},
        IconGlyphCase {"ShelfMenu", Glyphs::menu, 20}, IconGlyphCase {"ShelfClear", Glyphs::clear, 20},
        IconGlyphCase {"BookGroup", Glyphs::group, 28},
        IconGlyphCase {"PreviewContents", Glyphs::contents, 18},
        IconGlyphCase {"OutlineSort", Glyphs::sort, 16}, IconGlyphCase {"SlotReplace", Glyphs::replace, 10},
        IconGlyphCase {"ChipRemove", Glyphs::close, 10},
        IconGlyphCase {"NoSensitiveWords", Glyphs::noSensitive, 48},
        IconGlyphCase {"SensitiveWordsFound", Glyphs::sensitive, 48},
        IconGlyphCase {"UploadMode", Glyphs::switchMode, 14},
        IconGlyphCase {"StepDown", Glyphs::minimise, 17}, IconGlyphCase {"StepUp", Glyphs::add, 17},
        IconGlyphCase {"SignInQQ", Glyphs::qq, 22}, IconGlyphCase {"SignInWeChat", Glyphs::weChat, 22},
        IconGlyphCase {"SignInWeibo", Glyphs::weibo, 22}, IconGlyphCase {"BoxTicked", Glyphs::ticked, 16},
        IconGlyphCase {"BoxPartly", Glyphs::partlyTicked, 16},
        IconGlyphCase {"BoxUnticked", Glyphs::unticked, 16}),
    testkit::CaseName());

TEST(ProgramGlyphTables, EveryWriteFeatureHasItsIcon)
{
    // The registry is filled through a static call, and the list is read back from it afterwards,
    // so this call comes first. The callback gives a null pointer for each feature it is asked
    // about, yet the loop below dereferences every entry: the list must hold usable features even
    // so.
    WriteFeatureRegistry::buildWriteFeature([](const WriteFeature &) { return WriteFeaturePtr(); });
    const QList<WriteFeaturePtr> features = WriteFeatureRegistry::features();
    // The exact count keeps the loop from passing on an empty or shortened list. Adding or
    // removing a write feature means changing this number too.
    ASSERT_EQ(features.size(), 31);
    for (const WriteFeaturePtr &feature : features) {
        // The helper's messages name only the code point. The trace adds the id of the feature
        // that asked for it.
        SCOPED_TRACE(feature->id.toStdString());
        expectIconGlyphDrawn(feature->glyph, 18);
    }
}

TEST(ProgramGlyphTables, EveryPlatformMarkHasItsIcon)
{
    for (quint32 platform = 1; platform <= 6; ++platform) {
        SCOPED_TRACE(platform);
        // The lookup may give no value, and the optional is dereferenced below, so it is asserted
        // first. This assertion stands in the test body itself: a platform without a glyph ends
        // the whole test, and the login badges after the loop are then not checked.
        const std::optional<int> glyph = SpellingSeatRules::platformGlyph(platform);
        ASSERT_TRUE(glyph);
        expectIconGlyphDrawn(uint(*glyph), 16);
    }
    // The login devices' badges, by platform code 1 to 6.
    for (uint glyph : {59096u, 59100u, 59095u, 59097u, 59093u, 59099u})
        expectIconGlyphDrawn(glyph, 24);
}

// A text drawn with the font's symbols in place of a picture: a symbol character (a math sign, an
// arrow, a box, a check mark, a gear, ...), or nothing but punctuation ("…", "‹", "<", "?").
bool symbolInPlaceOfPicture(const QString &text)
{
    // Text of nothing but spaces is treated like no text and is not a symbol. An empty button face
    // is a separate finding, made by symbolPictures.
    const QString shown = text.trimmed();
    if (shown.isEmpty())
        return false;
    bool wordy = false;
    // The text is walked by whole code points. In a QString a character beyond the first 65,536
    // takes two units, and neither half alone would have the category of the symbol.
    for (const char32_t c : shown.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // One such character is enough, whatever words stand beside it: "≡ 更多操作" is caught at its
        // first character. A plus sign is a math symbol as well, so a "+" button counts as a
        // symbol too.
        if (category == QChar::Symbol_Math || category == QChar::Symbol_Other)
            return true;
        // Finding a letter or digit does not end the loop, because a symbol may still follow.
        // Chinese characters count as letters, so "已选4/4章" is wordy and its slash does no harm,
        // while "…" never sets the flag and is reported.
        wordy = wordy || QChar::isLetterOrNumber(c);
    }
    return !wordy;
}

// The buttons and labels of the view that show a symbol of the font where an icon belongs, or an
// empty button face.
QStringList symbolPictures(QWidget *view)
{
    QStringList found;
    QList<QWidget *> widgets = view->findChildren<QWidget *>();
    // findChildren goes through all levels below the view but leaves out the view itself, which
    // may be a button or label too.
    widgets.prepend(view);
    for (QWidget *widget : std::as_const(widgets)) {
        // The name serves only to tell the widgets apart in the failure message. The tooltip
        // stands in where no accessible name is set.
        const QString name
            = widget->accessibleName().isEmpty() ? widget->toolTip() : widget->accessibleName();
        // The text stays empty for every other kind of widget, and the check at the end of the
        // loop lets empty text pass.
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            // A button class of its own paints its face itself.
            const bool plain = button->metaObject() == &QToolButton::staticMetaObject
                || button->metaObject() == &QPushButton::staticMetaObject;
            // A face counts as empty only if it has no text, no icon and no GlyphIcon anywhere
            // below it. Such a button has empty text, so the symbol check further down cannot
            // report it a second time.
            if (plain && text.isEmpty() && button->icon().isNull() && !widget->findChild<GlyphIcon *>())
                found << QStringLiteral("an empty button (%1)").arg(name);
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
        } else if (auto *link = qobject_cast<LoginLink *>(widget)) {
            // A link drawn as a glyph keeps its text as its name.
            text = link->glyph() ? QString() : link->text();
        }
        if (symbolInPlaceOfPicture(text))
            found << QStringLiteral("\"%1\" (%2)").arg(text, name);
    }
    return found;
}

// The row holds a function that builds the view, not the view itself. No widget is made while the
// rows are listed, only in the test body, after the fixture has been set up. The caller owns what
// the function returns.
struct SymbolFreeCase
{
    const char *name;
    std::function<QWidget *()> make;
};

// The views read the settings of the writing page: a home of their own.
class ViewsDrawIconsTest
    : public ServicesTest
    , public ::testing::WithParamInterface<SymbolFreeCase>
{
};

TEST_P(ViewsDrawIconsTest, NoButtonShowsASymbolOfTheFont)
{
    // Owning the top widget is enough: Qt deletes its children with it.
    std::unique_ptr<QWidget> view(GetParam().make());
    view->resize(1036, 200);
    // Showing the view makes Qt polish it and lay it out, so the widgets are searched in the state
    // a user would see rather than as freshly constructed.
    view->show();
    const QStringList found = symbolPictures(view.get());
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, ViewsDrawIconsTest,
    ::testing::Values(SymbolFreeCase {"WriteCaption",
                          [] {
                              auto *bar = new WriteHeaderBar(false, {}, {});
                              bar->addEntry(Glyphs::settings, QStringLiteral("设置"), {});
                              return static_cast<QWidget *>(bar);
                          }},
        SymbolFreeCase {"QuickInputChips",
            [] {
                auto *chips = new QuickInputChipArea({});
                // Both phrases are plain words, which the symbol check lets through, so a finding
                // here points at something else in the chips than the phrases.
                chips->setPhrases({QStringLiteral("他说"), QStringLiteral("她笑了")});
                return static_cast<QWidget *>(chips);
            }},
        SymbolFreeCase {
            "CorrectingArrows", [] { return static_cast<QWidget *>(new CorrectingView(nullptr, nullptr)); }},
        SymbolFreeCase {"StepperAndBackLinks",
            [] {
                auto *row = new QWidget;
                auto *links = new QHBoxLayout(row);
                for (const auto &[name, glyph] : {std::pair {QStringLiteral("返回"), Glyphs::chevronLeft},
                         std::pair {QStringLiteral("减少"), Glyphs::minimise},
                         std::pair {QStringLiteral("增加"), Glyphs::add}}) {
                    // The link is made without a parent. Adding it to the layout gives it to the
                    // row, which lets the search find it and deletes it along with the row.
                    auto *link = new LoginLink(name, {});
                    // With a glyph set, symbolPictures ignores the link's text.
                    link->setGlyph(glyph);
                    links->addWidget(link);
                }
                return row;
            }}),
    testkit::CaseName());

// The check itself: symbols and bare punctuation are caught, words and numbers with them are not.
TEST(SymbolInPlaceOfPicture, TellsSymbolsFromWords)
{
    // The list mixes the two ways of being caught: symbols by category, such as "⚙" and "×", and
    // bare punctuation, such as "—" and "?", which fails only for want of a letter or digit.
    for (const char *symbol :
        {"⚙", "×", "□", "—", "⋯", "…", "‹", "<", "?", "✓", "☰", "≡ 更多操作", "⇅", "+", "ⓘ"})
        EXPECT_TRUE(symbolInPlaceOfPicture(QString::fromUtf8(symbol))) << symbol;
    // The empty string belongs here because it is no symbol, and "3" because a digit alone makes a
    // text wordy. The comma in "共1,505字" is punctuation among letters and digits.
    for (const char *word : {"", "设置", "已选4/4章", "共1,505字", "3", "大纲列表"})
        EXPECT_FALSE(symbolInPlaceOfPicture(QString::fromUtf8(word))) << word;
}

// The asset is the path inside the resources without the leading ":/", which the test adds. Unlike
// a glyph's square, the size may be any rectangle.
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
    // Existence is checked apart from loading, so the failure tells a file that is not among the
    // resources from one that cannot be read as a picture.
    ASSERT_TRUE(QFile::exists(path)) << c.asset.toStdString();
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (c.asset.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid()) << c.asset.toStdString();
        QPainter painter(&image);
        // Without a target rectangle the renderer fills the painter's whole viewport, here the
        // full image. Coverage is therefore measured against the size in the row, not the
        // drawing's own size.
        renderer.render(&painter);
    } else {
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull()) << c.asset.toStdString();
        // The picture is scaled to the whole image, as the SVG branch does. The temporary painter
        // ends with this statement, before the pixels are read.
        QPainter(&image).drawImage(image.rect(), picture);
    }
    // There is no upper bound here, unlike for glyphs, since a background or an avatar may rightly
    // fill its whole area. At 48 by 48 there are 2,304 pixels and 0.05 of them is 115.2, so at
    // least 116 must be covered.
    EXPECT_GT(iconCoverage(image), 0.05) << c.asset.toStdString();
}

// Day and night pictures are listed by their full paths, so both are drawn whichever theme is
// current during the run.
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
    // Only existence is checked, for the paths the views themselves put together. A path built for
    // a theme without a file of that name fails here, even when the listed pictures all draw.
    for (const QString &asset :
        {RoomCard::doorPicture(), RoomCard::padlockPicture(), PlaceholderEmpty().imagePath()})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + asset)) << asset.toStdString();
}

} // namespace
