/*
 * Checks the tab that the writing page's plugin panel opens with, by rendering it: widgets are
 * grabbed to images and compared by pixel, laid-out geometry is measured, and tooltip and leave
 * events are sent by hand. Each test opens its own page and reaches the panel through
 * pluginView(); a setting that matters is stored before the page opens. The live figures are read
 * through shownInColumn, which flattens a box into alternating captions and figures, so index 2i
 * is a caption and 2i + 1 its figure. Tests that cover two values of a setting open a new page for
 * each.
 */
#include "desktop/page/home/write/basic_container1.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/home/write/write_stat_view.h"
#include "module/write/write_setting.h"
#include "testkit/received_events.h"
#include "testkit/wait.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/input_area.h"
#include "widget/icon/icon_font.h"
#include "write_page_fixture.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <vector>

namespace {

class PluginGeneralTabTest : public WritePageTest
{
protected:
    // The widgets of a box's column, top to bottom, as they are shown.
    static QList<QWidget *> shownInColumn(QWidget *box)
    {
        QList<QWidget *> shown;
        auto *column = qobject_cast<QBoxLayout *>(box->layout());
        // A box without a box layout gives an empty list, which the callers' check for ten widgets
        // turns into a failure.
        if (!column)
            return shown;
        for (int i = 0; i < column->count(); ++i) {
            // The item's widget is null for spacers and nested layouts. Hidden widgets are left
            // out because callers pair entries by position, and one extra entry would shift every
            // later caption and figure.
            QWidget *widget = column->itemAt(i)->widget();
            if (widget && !widget->isHidden())
                shown << widget;
        }
        return shown;
    }
};

// Each tool draws its own rounded box in the divider colour, except over a background picture.
TEST_F(PluginGeneralTabTest, ToolsStandInBoxesUnlessABackgroundIsSet)
{
    struct Case
    {
        const char *name;
        QString background;
        bool boxed;
    };
    const Case cases[] = {
        {"plain page", QString(), true},
        {"background picture", QStringLiteral("write_background1"), false},
    };
    for (const Case &c : cases) {
        // Stored and awaited before the page opens, so the page is built with this background
        // already in place.
        waitFor(WriteSetting::background(c.background));
        auto page = openPage();
        const QList<BasicContainer1 *> tools
            = page->pluginView()->currentPage()->findChildren<BasicContainer1 *>();
        // Stops the test on a wrong count: with an empty list the loop below would check nothing
        // and still pass.
        ASSERT_EQ(tools.size(), 10) << c.name;
        for (BasicContainer1 *tool : tools) {
            EXPECT_EQ(tool->bordered(), c.boxed) << c.name << " " << tool->name().toStdString();
            // bordered() only reports a flag, so the button is also rendered to see whether the
            // edge is really painted.
            const QImage drawn = tool->grab().toImage();
            // Half way down, the left edge is straight, so the rounded corners cannot blur the
            // comparison.
            const int middle = drawn.height() / 2;
            // The left edge against a point just inside it, clear of the glyph.
            const bool edgeDrawn = drawn.pixel(0, middle) != drawn.pixel(3, middle);
            EXPECT_EQ(edgeDrawn, c.boxed) << c.name << " " << tool->name().toStdString();
        }
    }
}

// Each tool shows its own 24-pixel glyph, never a text in its place.
TEST_F(PluginGeneralTabTest, ToolsShowTheirGlyphsNotText)
{
    auto page = openPage();
    const QList<BasicContainer1 *> tools
        = page->pluginView()->currentPage()->findChildren<BasicContainer1 *>();
    ASSERT_EQ(tools.size(), 10);
    QSet<uint> glyphs;
    for (BasicContainer1 *tool : tools) {
        SCOPED_TRACE(tool->name().toStdString());
        EXPECT_TRUE(tool->text().isEmpty()) << tool->text().toStdString();
        // The set drops duplicates, so two tools with one code point leave it smaller than the
        // tool list at the end of the test.
        glyphs.insert(tool->glyph());
        // This image only gives the painter a surface; what is tested is whether paintGlyph
        // reports that it could draw the code point.
        QImage shape(
            BasicContainer1::iconSize, BasicContainer1::iconSize, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        EXPECT_TRUE(GlyphIcon::paintGlyph(painter, shape.rect(), tool->glyph(), Qt::black));
        // The middle of the button, where the glyph stands, differs from its plain inside.
        const QImage drawn = tool->grab().toImage();
        const int side = BasicContainer1::iconSize;
        // The centred square that the glyph should fill. A button 40 pixels wide with a 24-pixel
        // glyph gives a left edge of (40 - 24) / 2 = 8.
        const QRect middle((drawn.width() - side) / 2, (drawn.height() - side) / 2, side, side);
        // A point near the corner stands for the bare fill, and each pixel of the square is
        // compared with it.
        const QRgb plain = drawn.pixel(4, 4);
        int marked = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y) {
            for (int x = middle.left(); x <= middle.right(); ++x) {
                if (drawn.pixel(x, y) != plain)
                    ++marked;
            }
        }
        // A twentieth of the square must differ: for 24 pixels, 576 / 20 is 28 in integer
        // division, so at least 29 pixels are needed. A few stray pixels do not count as a glyph.
        EXPECT_GT(marked, side * side / 20);
    }
    EXPECT_EQ(glyphs.size(), tools.size()) << "two tools share a glyph";
}

// Caption, 4 pixels, figure; 16 pixels on to the next caption.
static_assert(WritePluginView::figureSpacing == 16, "the live figures stand 16 apart");

TEST_F(PluginGeneralTabTest, LiveFiguresStandSixteenApart)
{
    for (const bool animated : {false, true}) {
        waitFor(WriteSetting::writeSpeedAnim(animated));
        auto page = openPage();
        QWidget *box = page->pluginView()->liveFiguresBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
        const QList<QWidget *> shown = shownInColumn(box);
        // Five captions and five figures. The fixed count keeps the indexes below in range and
        // shows that neither animation setting leaves a second set of labels visible.
        ASSERT_EQ(shown.size(), 10) << "animated " << animated;
        for (int i = 0; i < 5; ++i) {
            const QRect caption = shown.at(2 * i)->geometry();
            const QRect figure = shown.at(2 * i + 1)->geometry();
            // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a caption
            // in rows 0 to 19 and a figure starting at row 24 give 24 - 19 - 1 = 4.
            EXPECT_EQ(figure.top() - caption.bottom() - 1, 4) << "animated " << animated << " figure " << i;
            // The last figure has no caption after it; for i = 4 the index 2i + 2 would be 10, one
            // past the end.
            if (i < 4) {
                EXPECT_EQ(shown.at(2 * i + 2)->geometry().top() - figure.bottom() - 1,
                    WritePluginView::figureSpacing)
                    << "animated " << animated << " after figure " << i;
            }
        }
    }
}

// The figures and today's words follow every key, each repainting alone: a new count never lays the panel
// out again, and each figure keeps the column's width and the height of its line, so none is cut.
TEST_F(PluginGeneralTabTest, FiguresFollowEachKeyWithoutLayingThePanelOut)
{
    waitFor(WriteSetting::isDisplayWriteStat(true));
    for (const bool animated : {false, true}) {
        waitFor(WriteSetting::writeSpeedAnim(animated));
        // A new chapter for each pass. It already holds three characters, yet the figure awaited
        // below is just the 12 typed ones, so the count must follow the typing and not the
        // chapter's length.
        const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
        auto page = openPage(chapterId);
        ASSERT_TRUE(shows(*page, chapterId));
        QWidget *figures = page->pluginView()->liveFiguresBox();
        QWidget *stat = page->pluginView()->statBox();
        ASSERT_NE(figures, nullptr);
        ASSERT_NE(stat, nullptr);
        ASSERT_TRUE(waitUntil([&] { return figures->isVisible(); }));
        auto *today = stat->findChild<WriteStatView *>();
        ASSERT_NE(today, nullptr);
        auto *field = page->editController()->inputOpt()->contentField();
        // Clicks into the text first and lets the resulting events run, so that layout requests
        // from focusing the field are over before counting starts.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() / 2));
        QCoreApplication::processEvents();
        // The counters start only now, after opening and focusing, so whatever they record comes
        // from the typing.
        std::vector<std::unique_ptr<ReceivedEvents>> requests;
        // The cast gives the braced list a single element type; a WriteStatView pointer next to
        // QWidget pointers would not deduce.
        for (QWidget *watched :
            {figures, stat, static_cast<QWidget *>(today), page->pluginView()->currentPage()})
            requests.push_back(std::make_unique<ReceivedEvents>(watched, QEvent::LayoutRequest));

        constexpr int keys = 12;
        for (int i = 0; i < keys; ++i)
            commit(field, QStringLiteral("字"));
        const std::string name = animated ? "animated" : "still";
        // The figures follow once the keys' frame is out.
        EXPECT_TRUE(waitUntil([&] {
            return page->pluginView()->liveFiguresText().startsWith(QStringLiteral("%1字|").arg(keys));
        })) << name
            << " " << page->pluginView()->liveFiguresText().toStdString();
        // Layout requests are posted events. One still in the queue has to be delivered before the
        // counts are read, or a zero would prove nothing.
        QCoreApplication::processEvents();

        for (const auto &received : requests)
            EXPECT_EQ(received->count(), 0) << name;
        const QList<QWidget *> shown = shownInColumn(figures);
        ASSERT_EQ(shown.size(), 10) << name;
        for (int i = 0; i < 5; ++i) {
            auto *figure = qobject_cast<QLabel *>(shown.at(2 * i + 1));
            ASSERT_NE(figure, nullptr) << name << " figure " << i;
            // The caption above serves as the measure of the column's width, so a figure that
            // shrank to its new text would show here.
            EXPECT_EQ(figure->width(), shown.at(2 * i)->width()) << name << " figure " << i;
            // The hint is computed from the current text, so an equal height means that the label
            // still fits after the last key although no layout ran.
            EXPECT_EQ(figure->height(), figure->sizeHint().height())
                << name << " figure " << i << " " << figure->text().toStdString();
        }
        auto *todayLabel = today->findChild<QLabel *>();
        ASSERT_NE(todayLabel, nullptr);
        EXPECT_EQ(todayLabel->text(), today->text());
        // Today's label may be taller than its hint, but not shorter, which would cut the text.
        EXPECT_GE(todayLabel->height(), todayLabel->sizeHint().height()) << name;
    }
}

// A tool's name shows centred above it, 12 pixels away, and goes as soon as the pointer leaves.
TEST_F(PluginGeneralTabTest, ToolNamesShowAboveTheToolAndGoWithThePointer)
{
    auto page = openPage();
    auto *tool
        = page->pluginView()->currentPage()->findChild<BasicContainer1 *>(QStringLiteral("PluginFormat"));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tool->isVisible(); }));
    const QPoint inside = tool->rect().center();
    // Sending the help event directly skips the hover delay and does not depend on where the real
    // pointer is.
    QHelpEvent help(QEvent::ToolTip, inside, tool->mapToGlobal(inside));
    QCoreApplication::sendEvent(tool, &help);
    QLabel *tip = tool->shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("一键排版"));
    EXPECT_FALSE(QToolTip::isVisible()) << "the usual tip under the pointer stays away";
    // The button is mapped to the screen because the tip's geometry is compared in screen
    // coordinates.
    const QRect button(tool->mapToGlobal(QPoint(0, 0)), tool->size());
    EXPECT_EQ(button.top() - tip->geometry().bottom() - 1, BasicContainer1::tipGap);
    // Halving an odd and an even width rounds differently, so the centres may lie one pixel apart.
    EXPECT_NEAR(tip->geometry().center().x(), button.center().x(), 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tool, &leave);
    // Read straight after the event without waiting: the tip has to be gone by the time the leave
    // event is handled.
    EXPECT_EQ(tool->shownTip(), nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
