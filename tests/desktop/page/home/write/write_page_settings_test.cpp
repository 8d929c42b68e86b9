/*
 * Stores write settings, tells an open writing page about them, and checks what its widgets and
 * pixels show afterwards. The page tests share one path: a value goes into the store,
 * `onWriteSettingChange` makes the page take it, and the check then reads the rebuilt page. One
 * page stays open through all the cases of such a test, so each case starts from the settings the
 * earlier ones left. Decorations are compared as blended pixels, pictures also by how many decodes
 * they cost. The last test needs no page and maps stored values to decorations directly.
 */
#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/background/write_background_pictures.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "module/write/write_setting.h"
#include "tool/resource/app_font_manager.h"
#include "tool/resource/font_info.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/themes.h"
#include "widget/display/number_animation.h"
#include "widget/editor/editor.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <functional>

namespace {

// What a test looks at after the page was rebuilt from the settings.
struct Shown
{
    // The three references are gathered afresh for each case, after the change was taken, so a
    // check never reads an input area looked up before the rebuild.
    WritePage &page;
    InputArea &area;
    EditorEditableText &text;
};

// Storing and checking are kept apart so that the loop can tell the page in between.
struct SettingCase
{
    const char *name;
    // Gives nothing back to wait on, so each row waits for its own writes inside and may make
    // several before the page is told.
    std::function<void()> store;
    // A failed ASSERT in a check leaves that check alone; the loop still goes on to the next row.
    std::function<void(const Shown &)> check;
};

// Reads the palette, not pixels: the alpha of the Window colour tells a translucent panel from an
// opaque one.
QColor panelOf(QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

// Each key the setting dialogs store changes what the open page shows once the page is told.
TEST_F(WritePageTest, EverySettingTakesEffectOnTheRebuild)
{
    const std::int64_t chapterId
        = createChapter(QStringLiteral("第一章 风起"), QStringLiteral("　　夜色如墨。"));
    auto page = openPage(chapterId);
    // Waits until the chapter's session is current and has an input area; the loop below looks
    // that area up by the current session.
    ASSERT_TRUE(shows(*page, chapterId));
    // Precondition for the rows that expect no animation: a null there proves something only if
    // one was there to begin with.
    ASSERT_NE(page->pluginView()->speedAnimation(), nullptr) << "the speed counts by default";

    // The order matters. Rows that switch something off follow the rows that switched it on ("no
    // font shadow", "no grid lines", "no background"), and "top bar on" follows "top bar off";
    // moved ahead, they could pass without the page changing at all.
    const std::vector<SettingCase> cases = {
        {"font colour", [] { waitFor(WriteSetting::fontColor(QStringLiteral("#FFBB5454"))); },
            [](const Shown &s) {
                EXPECT_EQ(s.text.colors().text, QColor::fromRgba(0xFFBB5454));
                // The scroll bar's handle is drawn in the text's colour.
                EXPECT_EQ(s.area.scrollArea()->verticalScrollBar()->palette().color(QPalette::WindowText),
                    QColor::fromRgba(0xFFBB5454));
            }},
        {"own font colour",
            [] {
                // Two keys are involved, the list of own colours and the chosen colour; both are
                // stored before the page is told once.
                waitFor(WriteSetting::fontColorCustom({QStringLiteral("#FF123456")}));
                waitFor(WriteSetting::fontColor(QStringLiteral("#FF123456")));
            },
            [](const Shown &s) { EXPECT_EQ(s.text.colors().text, QColor::fromRgba(0xFF123456)); }},
        {"font shadow",
            [] {
                // Of these values, 0.5, 4, 0 and 2 come back below as the alpha, the blur radius
                // and the offset's x and y.
                waitFor(WriteSetting::fontShadow(FontShadow {3, 0.5, 4, 0, 2}));
            },
            [](const Shown &s) {
                ASSERT_TRUE(s.text.colors().shadow.has_value());
                // `rgb()` leaves the opacity out, so the colour and its alpha are checked
                // separately.
                EXPECT_EQ(s.text.colors().shadow->color.rgb(), qRgb(0, 0, 0)) << "black";
                // A QColor keeps its alpha in 16 bits, which cannot hold 0.5 exactly, hence the
                // tolerance.
                EXPECT_NEAR(s.text.colors().shadow->color.alphaF(), 0.5, 0.01);
                EXPECT_DOUBLE_EQ(s.text.colors().shadow->blurRadius, 4);
                EXPECT_EQ(s.text.colors().shadow->offset, QPointF(0, 2));
            }},
        {"no font shadow", [] { waitFor(WriteSetting::fontShadow(std::nullopt)); },
            [](const Shown &s) { EXPECT_FALSE(s.text.colors().shadow.has_value()); }},
        {"write font",
            [] {
                // The stored JSON holds a display name and a family; the text's font has to take
                // the family.
                waitFor(kv().setString(AppFontManager::writeFontKey,
                    FontInfo {QStringLiteral("衬线"), QStringLiteral("DejaVu Serif")}.toJson()));
            },
            [](const Shown &s) { EXPECT_EQ(s.text.textFont().family(), QStringLiteral("DejaVu Serif")); }},
        {"font size", [] { waitFor(WriteSetting::editFontSize(12)); },
            [](const Shown &s) {
                // The stored number is not the pixel size: 12 is drawn at 21, the figure the
                // header's size chooser shows for it, and the title at 29.
                EXPECT_EQ(s.text.textFont().pixelSize(), 21);
                EXPECT_EQ(s.area.titleField()->font().pixelSize(), 29);
            }},
        {"letter space", [] { waitFor(WriteSetting::letterSpace(6)); },
            [](const Shown &s) { EXPECT_DOUBLE_EQ(s.text.letterSpacing(), 6); }},
        {"bold", [] { waitFor(WriteSetting::isFontBold(true)); },
            [](const Shown &s) { EXPECT_TRUE(s.text.textFont().bold()); }},
        {"line space", [] { waitFor(WriteSetting::lineSpace(2.25)); },
            [](const Shown &s) { EXPECT_DOUBLE_EQ(s.text.lineHeightFactor(), 2.25); }},
        {"left and right margins", [] { waitFor(WriteSetting::horizontalSpace(40)); },
            [](const Shown &s) {
                // The percentage covers both margins together: an area 1000 wide at 40 gives 400,
                // so 200 on each side. The cast drops any fraction.
                const int side = int(s.area.width() * 40 / 100.0 / 2);
                EXPECT_EQ(s.text.padding().left(), side);
                EXPECT_EQ(s.text.padding().right(), side);
            }},
        {"bottom space", [] { waitFor(WriteSetting::bottomSpace(50)); },
            [](const Shown &s) { EXPECT_EQ(s.text.padding().bottom(), int(s.area.height() * 50 / 100.0)); }},
        {"dashed dark grid lines", [] { waitFor(WriteSetting::gridLine(3)); },
            [](const Shown &s) {
                EXPECT_EQ(s.text.gridLine(), std::optional<GridLine>(GridLine::dash));
                EXPECT_EQ(s.text.gridLineColor(), QColor::fromRgba(0xFF242A39));
            }},
        {"solid light grid lines", [] { waitFor(WriteSetting::gridLine(2)); },
            [](const Shown &s) {
                EXPECT_EQ(s.text.gridLine(), std::optional<GridLine>(GridLine::solid));
                // The same colour as the dark lines, but with alpha 0x30, 48 of 255, instead of
                // full.
                EXPECT_EQ(s.text.gridLineColor(), QColor::fromRgba(0x30242A39));
            }},
        {"no grid lines", [] { waitFor(WriteSetting::gridLine(0)); },
            [](const Shown &s) { EXPECT_EQ(s.text.gridLine(), std::nullopt); }},
        {"focus mode", [] { waitFor(WriteSetting::writeFocusing(1)); },
            [](const Shown &s) { EXPECT_EQ(s.area.core()->content()->focusing(), 1); }},
        {"justify", [] { waitFor(WriteSetting::isJustify(true)); },
            [](const Shown &s) { EXPECT_TRUE(s.text.justify()); }},
        {"top bar off", [] { waitFor(WriteSetting::isDisplayTopBar(false)); },
            [](const Shown &s) { EXPECT_EQ(s.page.header()->choosers(), nullptr); }},
        {"top bar on", [] { waitFor(WriteSetting::isDisplayTopBar(true)); },
            [](const Shown &s) {
                ASSERT_NE(s.page.header()->choosers(), nullptr);
                // `isVisibleTo` asks about the row relative to the header, so the answer does not
                // depend on the window being on screen.
                EXPECT_TRUE(s.page.header()->choosers()->isVisibleTo(s.page.header()));
            }},
        {"today's words off", [] { waitFor(WriteSetting::isDisplayWriteStat(false)); },
            [](const Shown &s) { EXPECT_EQ(s.page.pluginView()->statBox(), nullptr); }},
        {"speed animation off", [] { waitFor(WriteSetting::writeSpeedAnim(false)); },
            [](const Shown &s) {
                EXPECT_EQ(s.page.pluginView()->speedAnimation(), nullptr);
                // Switching the animation off must leave the box of live figures in place.
                EXPECT_NE(s.page.pluginView()->liveFiguresBox(), nullptr);
            }},
        {"speed per hour, counted",
            [&page] {
                // The row before switched the animation off; without switching it on again there
                // would be no text to read the unit from.
                waitFor(WriteSetting::writeSpeedAnim(true));
                waitFor(WriteSetting::writeSpeedHour(true));
                page->editController()->resetWriteSpeed();
            },
            [](const Shown &s) {
                ASSERT_NE(s.page.pluginView()->speedAnimation(), nullptr);
                // The unit at the end is compared and the number before it left open.
                EXPECT_TRUE(s.page.pluginView()->speedAnimation()->text().endsWith(QStringLiteral(" 字/时")));
            }},
        {"live figures off", [] { waitFor(WriteSetting::isDisplayWriteWords(false)); },
            [](const Shown &s) {
                EXPECT_EQ(s.page.pluginView()->liveFiguresBox(), nullptr);
                // The animation was still switched on by the row before, so its absence here comes
                // from hiding the live figures.
                EXPECT_EQ(s.page.pluginView()->speedAnimation(), nullptr);
            }},
        {"background colour", [] { waitFor(WriteSetting::background(QStringLiteral("#FFDDDFEF"))); },
            [](const Shown &s) {
                const WriteBackground &shown = s.page.backdrop().background();
                EXPECT_EQ(shown.kind, WriteBackground::Kind::colour);
                EXPECT_EQ(shown.colour, QColor::fromRgba(0xFFDDDFEF));
                EXPECT_LT(panelOf(s.page.header()).alpha(), 255) << "panels are translucent over it";
                EXPECT_LT(panelOf(s.page.pluginView()).alpha(), 255);
                // The line under the header goes while a background is chosen and comes back in
                // the next row.
                EXPECT_FALSE(s.page.headerLine()->isVisibleTo(&s.page));
            }},
        {"no background", [] { waitFor(WriteSetting::background(QString())); },
            [](const Shown &s) {
                const WriteBackground &shown = s.page.backdrop().background();
                EXPECT_EQ(shown.kind, WriteBackground::Kind::plain);
                // Follows the colour row on the same page, so this also shows that the
                // translucency is undone.
                EXPECT_EQ(panelOf(s.page.header()).alpha(), 255);
                EXPECT_TRUE(s.page.headerLine()->isVisibleTo(&s.page));
            }},
    };
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        page->vm()->onWriteSettingChange();
        // Looked up again after every change rather than kept, since a rebuild may replace the
        // widgets.
        InputArea *area = page->editor()->inputFor(page->editController()->currentSession());
        ASSERT_NE(area, nullptr);
        c.check({*page, *area, *area->contentField()});
    }
}

// The chosen decoration shows behind the chapter's text, laid over the theme's background as two
// fills would leave it, for a translucent decoration and an opaque one.
TEST_F(WritePageTest, TheDecorationShowsBehindTheText)
{
    const std::int64_t chapterId
        = createChapter(QStringLiteral("第一章 风起"), QStringLiteral("　　夜色如墨。"));
    // The one-time guide tip would lie over the point looked at.
    waitFor(kv().setBool(WritePageVm::guideKey, true));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    struct Case
    {
        const char *name;
        QString value;
    };
    // The plain case is a blend too: its colour is the theme's dialog background with reduced
    // alpha, as the last test shows.
    for (const Case &c : {Case {"plain", QString()}, Case {"colour", QStringLiteral("#FF336699")},
             Case {"translucent colour", QStringLiteral("#80336699")}}) {
        SCOPED_TRACE(c.name);
        waitFor(WriteSetting::background(c.value));
        page->vm()->onWriteSettingChange();
        InputArea *area = page->editor()->inputFor(page->editController()->currentSession());
        ASSERT_NE(area, nullptr);
        // A single pixel painted in the same two layers gives the wanted colour. With alpha 0x80,
        // about 0.502, a red of 0x33 (51) over a base of 255 comes to about 153.
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(themes::colorBackground());
        {
            // The inner block ends the painter before the pixel is read.
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), page->backdrop().background().colour);
        }
        const QImage shot = page->grab().toImage();
        // Below the one line of text, inside the editor.
        const QPoint inside = area->mapTo(page.get(), QPoint(area->width() / 2, area->height() - 20));
        // The grabbed image counts device pixels: at a ratio of 2, the point (600, 700) is read at
        // (1200, 1400).
        const QColor seen = shot.pixelColor(inside * shot.devicePixelRatio());
        const QColor wanted = expected.pixelColor(0, 0);
        // The page and the sample may round their blends differently, so two steps of difference
        // are allowed.
        EXPECT_NEAR(seen.red(), wanted.red(), 2);
        EXPECT_NEAR(seen.green(), wanted.green(), 2);
        EXPECT_NEAR(seen.blue(), wanted.blue(), 2);
    }
}

// Pictures behind the page: built in, the author's own, and one whose file is gone.
TEST_F(WritePageTest, BackgroundPicturesAreDecodedOnceAndAMissingOneShowsThePlainBackground)
{
    QImage own(64, 48, QImage::Format_RGB32);
    own.fill(QColor(30, 120, 60));
    const QString ownFile = path(QStringLiteral("own.png"));
    // Without the file on disk, the "own picture" row would turn into a second missing one.
    ASSERT_TRUE(own.save(ownFile, "PNG"));
    // The test never creates the "gone" folder, so there is nothing to load.
    const QString missing = path(QStringLiteral("gone/picture.jpg"));

    struct PictureCase
    {
        const char *name;
        QString value;
        QString file;
        // The kind actually painted once decoding has ended, which can differ from the kind
        // chosen.
        WriteBackground::Kind shown;
    };
    // A built-in picture is stored as a bare name and resolves to a resource path; an own picture
    // is stored as its path and used unchanged.
    const std::vector<PictureCase> cases = {
        {"built-in picture", QStringLiteral("write_background2"),
            QStringLiteral(":/assets/images/book/write_background2.jpg"), WriteBackground::Kind::picture},
        {"own picture", ownFile, ownFile, WriteBackground::Kind::picture},
        {"missing picture", missing, missing, WriteBackground::Kind::plain},
    };
    auto page = openPage();
    WriteBackgroundPictures &pictures = WriteBackgroundPictures::instance();
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The picture store is a shared instance, so each row first drops what an earlier load may
        // have left there.
        pictures.forget(c.file);
        waitFor(WriteSetting::background(c.value));
        page->vm()->onWriteSettingChange();
        const WriteBackgroundPainter &painter = page->backdrop();
        // The choice stays a picture even when the file is missing; the fallback shows in
        // `shownKind` below.
        EXPECT_EQ(painter.background().kind, WriteBackground::Kind::picture);
        EXPECT_EQ(painter.background().picture, c.file);
        EXPECT_TRUE(waitUntil([&] { return !pictures.decoding(c.file); }));
        // Paints at once, so that what is read next comes from a paint made after decoding ended.
        page->repaint();
        EXPECT_EQ(painter.shownKind(), c.shown);
        // One comparison covers both directions: a fitted image must exist for a shown picture and
        // must not for the plain fallback.
        EXPECT_EQ(painter.fitted().isNull(), c.shown == WriteBackground::Kind::plain);
        if (c.shown == WriteBackground::Kind::picture) {
            // Fitted in device pixels: a page of 1200 by 800 at a ratio of 2 needs 2400 by 1600.
            EXPECT_EQ(painter.fitted().size(), page->size() * page->devicePixelRatioF());
        }
        // Painting again, and rebuilding with the same value, decodes nothing more.
        const int decoded = pictures.decodeCount();
        page->vm()->onWriteSettingChange();
        // `repaint` paints immediately, whereas several `update` calls could be merged into one
        // paint.
        for (int i = 0; i < 3; ++i)
            page->repaint();
        EXPECT_EQ(pictures.decodeCount(), decoded);
        // Holds for the missing picture too: the panels follow the choice, not what could be
        // painted.
        EXPECT_LT(panelOf(page->header()).alpha(), 255);
    }
}

// The decoration of each stored value; the night theme's own background wins over any.
TEST(WriteBackgroundTest, StoredValuesGiveTheirDecoration)
{
    struct Case
    {
        const char *name;
        QString value;
        // Set in the night rows: it makes a valid picture or colour give way to the plain
        // decoration.
        bool plain;
        WriteBackground::Kind kind;
        QString picture;
    };
    const std::vector<Case> cases = {
        {"nothing chosen", QString(), false, WriteBackground::Kind::plain, QString()},
        {"a colour", QStringLiteral("#FFF4E9EE"), false, WriteBackground::Kind::colour, QString()},
        {"a colour text that is none", QStringLiteral("#XYZ"), false, WriteBackground::Kind::plain,
            QString()},
        {"a built-in picture", QStringLiteral("write_background3"), false, WriteBackground::Kind::picture,
            QStringLiteral(":/assets/images/book/write_background3.jpg")},
        {"an own picture", QStringLiteral("/data/write/background/a.jpg"), false,
            WriteBackground::Kind::picture, QStringLiteral("/data/write/background/a.jpg")},
        {"a picture at night", QStringLiteral("write_background3"), true, WriteBackground::Kind::plain,
            QString()},
        {"a colour at night", QStringLiteral("#FFF4E9EE"), true, WriteBackground::Kind::plain, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WriteBackground background = WriteBackground::of(c.value, c.plain);
        EXPECT_EQ(background.kind, c.kind);
        // Rows without a picture expect an empty path, so a discarded picture must not leave its
        // path behind.
        EXPECT_EQ(background.picture, c.picture);
        if (c.kind == WriteBackground::Kind::plain) {
            QColor expected = themes::colorDialogBackground();
            // The alpha is scaled, not replaced: an opaque theme colour ends at 0.6, one at 0.5
            // would end at 0.3.
            expected.setAlphaF(float(expected.alphaF() * 0.6));
            EXPECT_EQ(background.colour, expected);
        }
    }
}

} // namespace
