/*
 * Checks the quick input strip of the writing page: how its background is painted, what its two
 * buttons show, and how its row of phrases answers a drag or a tap. Each test begins with
 * openStrip, which stores the phrases, opens the page, waits until the view model holds them and
 * only then shows the panel. Mouse events go straight to a phrase button, so a drag and a tap take
 * the same press, move and release path and differ only in distance.
 */
#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_quick_input_strip.h"
#include "module/write/write_setting.h"
#include "testkit/wait.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/window_fixture.h"
#include "write_page_fixture.h"

#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

class QuickInputStripTest : public WritePageTest
{
protected:
    using Page = std::unique_ptr<WritePage, ClosePage>;

    // The page on an empty chapter with the strip shown over the given phrases.
    Page openStrip(const QStringList &phrases)
    {
        // The chapter is empty, so its whole content later equals whatever the strip inserted.
        const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QString());
        if (!phrases.isEmpty())
            waitFor(books.modifyQuickInput(bookId, phrases));
        Page page = openPage(chapterId);
        EXPECT_TRUE(shows(*page, chapterId));
        // Waits for the stored phrases to reach the view model, so the strip is shown over the
        // full list. With no phrases the expected size is zero.
        EXPECT_TRUE(waitUntil([&] { return page->vm()->quickInputs().size() == phrases.size(); }));
        page->vm()->showPanel(PanelName::quickInput);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand
        // in a function that returns the page. Callers therefore assert the strip again before
        // they use it.
        EXPECT_NE(page->quickInputStrip(), nullptr);
        return page;
    }

    // Drags from the middle of a phrase sideways by `dx` in steps of 10 pixels, then lets go. The
    // phrase moves with the row, so each point is taken from the screen.
    static void drag(QPushButton *phrase, int dx)
    {
        // The start is fixed in screen coordinates before the press. Measured from the button, it
        // would travel with the row, and the distance dragged would come out wrong.
        const QPoint from = phrase->mapToGlobal(phrase->rect().center());
        QTest::mousePress(phrase, Qt::LeftButton, {}, phrase->rect().center());
        // A dx of -150 gives 15 moves, the last one at -150. A distance that is no multiple of 10
        // reaches its full length only at the release.
        const int steps = qAbs(dx) / 10;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(phrase, phrase->mapFromGlobal(from + QPoint(dx > 0 ? 10 * i : -10 * i, 0)));
        QTest::mouseRelease(phrase, Qt::LeftButton, {}, phrase->mapFromGlobal(from + QPoint(dx, 0)));
    }
};

TEST_F(QuickInputStripTest, TheStripLiesInThePanelColourUnderItsTopLine)
{
    struct Case
    {
        const char *name;
        QString background;
        bool line;
    };
    const Case cases[] = {
        {"plain page", QString(), true},
        {"background picture", QStringLiteral("write_background1"), false},
    };
    for (const Case &c : cases) {
        waitFor(WriteSetting::background(c.background));
        Page page = openStrip({});
        WriteQuickInputStrip *strip = page->quickInputStrip();
        ASSERT_NE(strip, nullptr) << c.name;
        ASSERT_EQ(strip->height(), WriteQuickInputStrip::stripHeight) << c.name;
        // A background the strip left unpainted would show the sentinel.
        QPalette sentinel = strip->palette();
        // Magenta goes into the palette's window role, so a fill left to the palette would differ
        // from the panel colour expected below.
        sentinel.setColor(QPalette::Window, QColor(255, 0, 255));
        strip->setPalette(sentinel);
        const QImage drawn = strip->grab().toImage();
        // Left of the hint, nothing but the strip's own paint.
        EXPECT_EQ(drawn.pixel(4, 0) != drawn.pixel(4, 1), c.line) << c.name;
        // The panel colour is compared only on the plain page; with a picture set, just the
        // absence of the line is checked.
        if (c.line) {
            EXPECT_EQ(QColor(drawn.pixel(4, 20)), WriteBackground::panelColour(false)) << c.name;
        }
    }
}

// The add and manage buttons show their glyphs, not characters standing in for them.
TEST_F(QuickInputStripTest, AddAndManageShowTheirGlyphs)
{
    Page page = openStrip({});
    WriteQuickInputStrip *strip = page->quickInputStrip();
    ASSERT_NE(strip, nullptr);
    const struct
    {
        const char *name;
        QToolButton *button;
        uint glyph;
    } cases[]
        = {{"add", strip->addButton(), Glyphs::add}, {"manage", strip->manageButton(), Glyphs::contents}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.button->text().isEmpty()) << c.button->text().toStdString();
        // The glyph is a child widget of the button, so its code point can be read directly
        // instead of being judged from pixels.
        const auto *glyph = c.button->findChild<GlyphIcon *>();
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->codePoint(), c.glyph);
        // In the middle, to the pixel that halving an odd side leaves.
        EXPECT_LE((glyph->geometry().center() - c.button->rect().center()).manhattanLength(), 1);
    }
}

TEST_F(QuickInputStripTest, DraggingThePhrasesScrollsThemSidewaysAndInsertsNothing)
{
    QStringList phrases;
    // Thirty long phrases make the row wider than its view. The numbers start at 1, so the button
    // at index 1 carries number 2.
    for (int i = 1; i <= 30; ++i)
        phrases << QStringLiteral("第%1个长长的短语").arg(i);
    Page page = openStrip(phrases);
    WriteQuickInputStrip *strip = page->quickInputStrip();
    ASSERT_EQ(strip->phraseButtons().size(), 30);
    auto *row = strip->findChild<QScrollArea *>(QStringLiteral("QuickInputPhrases"));
    ASSERT_NE(row, nullptr);
    QScrollBar *bar = row->horizontalScrollBar();
    // The range grows only once the row is laid out. It must exceed 200 so that the first drag of
    // 150 is not cut short by the end of the row.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 200; })) << bar->maximum();
    EXPECT_FALSE(bar->isVisible()) << "the row has no scroll bar of its own";
    ASSERT_EQ(bar->value(), 0);

    // Dragging left moves the content left, so the bar's value rises by the distance: 0 + 150 =
    // 150.
    drag(strip->phraseButtons()[1], -150);
    EXPECT_EQ(bar->value(), 150);
    // Back to the right by 50: 150 - 50 = 100.
    drag(strip->phraseButtons()[3], 50);
    EXPECT_EQ(bar->value(), 100);
    // 100 - 400 would be -300, but the value stays within the bar's range and ends at 0.
    drag(strip->phraseButtons()[3], 400);
    EXPECT_EQ(bar->value(), 0) << "the row stops at its start";
    // Leaves time for an insertion or a toast that arrives late, so that the empty results below
    // mean something.
    settleEvents(50);
    EXPECT_EQ(page->editController()->getContent(), QString()) << "a drag is no tap";
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();

    // A press that hardly moves is still a tap.
    page->editController()->setSelection(0, 0);
    QPushButton *second = strip->phraseButtons()[1];
    QTest::mousePress(second, Qt::LeftButton, {}, second->rect().center());
    // One pixel is too little to count as a drag, so the release must insert the phrase and leave
    // the row where it is.
    QTest::mouseMove(second, second->rect().center() + QPoint(1, 0));
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->rect().center() + QPoint(1, 0));
    // The content is exactly the tapped phrase, which also confirms that the three drags before it
    // added nothing.
    EXPECT_EQ(page->editController()->getContent(), phrases.at(1));
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
