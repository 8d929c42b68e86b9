#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_guide_tip.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/home/write/write_search_view.h"
#include "module/write/write_setting.h"
#include "testkit/contrast.h"
#include "testkit/theme_ways.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/number_animation.h"
#include "widget/editor/editor.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"
#include "widget/icon/icon_font.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

namespace {

class WritePageThemeTest : public WritePageTest
{
protected:
    void TearDown() override
    {
        AppThemes::setThemeMode(QStringLiteral("day"));
        WritePageTest::TearDown();
    }

    static void switchTheme(const QString &id)
    {
        AppThemes::setThemeMode(id);
        QCoreApplication::processEvents();
    }

    static InputArea *area(WritePage &page) { return page.editController()->inputOpt(); }

    // The colour the find bar's arrow is drawn in (the bar opened when it is not).
    static QColor findArrow(WritePage &page, bool previous)
    {
        if (!page.searchView())
            page.vm()->showPanel(PanelName::search);
        WriteSearchView *bar = page.searchView();
        if (!bar)
            return {};
        QToolButton *arrow = previous ? bar->previousButton() : bar->nextButton();
        auto *glyph = arrow->findChild<GlyphIcon *>();
        return glyph ? glyph->shownColor() : QColor();
    }
};

// Title and text read well in both themes, whether the program started in the theme or switched to it
// while it ran: the text follows the theme as the title does, unless the author chose a colour of their
// own, which stays over a background of their own (and gives way to the night theme's own background).
TEST_F(WritePageThemeTest, TitleAndTextReadWellInBothThemes)
{
    struct Case
    {
        const char *name;
        QString startIn;
        QString showIn;
        QString fontColour;
        bool nightBackground;
        // The colour expected for title and text; none: the theme's text colour.
        std::optional<QRgb> expected;
    };
    const Case cases[] = {
        {"day", QStringLiteral("day"), QStringLiteral("day"), QString(), true, std::nullopt},
        {"night at start", QStringLiteral("night"), QStringLiteral("night"), QString(), true, std::nullopt},
        {"night switched to", QStringLiteral("day"), QStringLiteral("night"), QString(), true, std::nullopt},
        {"day switched back to", QStringLiteral("night"), QStringLiteral("day"), QString(), true,
            std::nullopt},
        {"an own colour by day", QStringLiteral("day"), QStringLiteral("day"), QStringLiteral("#FFBB5454"),
            true, 0xFFBB5454},
        {"an own colour over the night's background", QStringLiteral("day"), QStringLiteral("night"),
            QStringLiteral("#FFBB5454"), true, std::nullopt},
        {"an own colour over an own background by night", QStringLiteral("night"), QStringLiteral("night"),
            QStringLiteral("#FFDCB77C"), false, 0xFFDCB77C},
    };
    const std::int64_t chapterId
        = createChapter(QStringLiteral("第一章 风起"), QStringLiteral("　　夜色如墨，风起于青萍之末。"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        waitFor(WriteSetting::fontColor(c.fontColour));
        waitFor(WriteSetting::isNightBackground(c.nightBackground));
        switchTheme(c.startIn);
        auto page = openPage(chapterId);
        ASSERT_TRUE(shows(*page, chapterId));
        switchTheme(c.showIn);
        InputArea *shown = area(*page);
        ASSERT_NE(shown, nullptr);

        const QColor expected = c.expected ? QColor::fromRgba(*c.expected) : themes::colorText();
        EXPECT_EQ(shown->contentField()->colors().text, expected);
        EXPECT_EQ(shown->titleField()->palette().color(QPalette::Text), expected) << "the title as the text";

        // What is drawn: the page behind the text, taken beside it, and the text at its fullest. The
        // theme's colour reads well; an own colour is drawn as the author chose it.
        const QImage drawn = page->grab().toImage();
        EditorEditableText *text = shown->contentField();
        QLineEdit *title = shown->titleField();
        const QPoint besideText = text->mapTo(page.get(), QPoint(text->width() - 3, 4));
        const QColor background = drawn.pixelColor(besideText);
        const QRect titleBox(title->mapTo(page.get(), QPoint(0, 0)), title->size());
        const QRect textBox(text->mapTo(page.get(), QPoint(0, 0)), QSize(text->width(), 40));
        const double wanted = c.expected ? testkit::contrastRatio(expected, background) * 0.95 : 4.5;
        EXPECT_GE(testkit::strongestContrast(drawn, titleBox, background), wanted)
            << "title over " << background.name().toStdString();
        EXPECT_GE(testkit::strongestContrast(drawn, textBox, background), wanted)
            << "text over " << background.name().toStdString();
    }
}

// Every themed piece of the writing page takes the theme's colours when the program starts in it and when
// it switches to it while the page is open.
TEST_F(WritePageThemeTest, ThePiecesFollowTheThemeStartedInOrSwitchedTo)
{
    struct Piece
    {
        const char *name;
        std::function<QColor(WritePage &)> shown;
        std::function<QColor()> expected;
    };
    // The colour a line-like widget is drawn in, taken from its middle.
    auto drawnMiddle = [](QWidget *widget) {
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const std::vector<Piece> pieces = {
        {"line under the header", [&](WritePage &page) { return drawnMiddle(page.headerLine()); },
            [] { return themes::colorDialogDivider(); }},
        {"line above the footer",
            [&](WritePage &page) {
                return drawnMiddle(page.centerArea()->findChild<QWidget *>(QStringLiteral("FooterLine")));
            },
            [] { return themes::colorDialogDivider(); }},
        {"line beside the plug-in tabs",
            [&](WritePage &page) {
                return drawnMiddle(page.pluginView()->findChild<QWidget *>(QStringLiteral("PluginTabLine")));
            },
            [] { return WriteBackground::dividerColour(false); }},
        {"chosen plug-in tab",
            [](WritePage &page) {
                return page.pluginView()->tabButtons().at(0)->palette().color(QPalette::ButtonText);
            },
            [] { return themes::overline().color; }},
        {"other plug-in tab",
            [](WritePage &page) {
                return page.pluginView()->tabButtons().at(1)->palette().color(QPalette::ButtonText);
            },
            [] { return themes::bodyText1().color; }},
        {"typing speed",
            [](WritePage &page) {
                return page.pluginView()->speedAnimation()->palette().color(QPalette::WindowText);
            },
            [] { return themes::colorText(); }},
        {"chapter text", [](WritePage &page) { return area(page)->contentField()->colors().text; },
            [] { return themes::colorText(); }},
        {"chapter title",
            [](WritePage &page) { return area(page)->titleField()->palette().color(QPalette::Text); },
            [] { return themes::colorText(); }},
        // Nothing searched yet: neither arrow can move.
        {"find bar's previous arrow", [](WritePage &page) { return findArrow(page, true); },
            [] { return themes::colorIconInactivate(); }},
        {"find bar's next arrow", [](WritePage &page) { return findArrow(page, false); },
            [] { return themes::colorIconInactivate(); }},
        {"guide tip's button",
            [](WritePage &page) {
                auto *tip = qobject_cast<WriteGuideTip *>(page.centerArea()->guideTip());
                return tip ? tip->dismissButton()->currentFill() : QColor();
            },
            [] { return themes::colorPrimary(); }},
    };
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        switchTheme(way.startIn);
        auto page = openPage(chapterId);
        ASSERT_TRUE(shows(*page, chapterId));
        ASSERT_NE(page->pluginView()->speedAnimation(), nullptr);
        switchTheme(way.showIn);
        for (const Piece &piece : pieces) {
            SCOPED_TRACE(piece.name);
            EXPECT_EQ(piece.shown(*page).name(QColor::HexArgb), piece.expected().name(QColor::HexArgb));
        }
    }
}

} // namespace
