/*
 * Drives the page-turning reader view with made-up key and mouse events and looks at the pages it
 * holds and the pixels it paints. The fixture's open builds chapters, a reader over them and a
 * shown view; loaded then waits until the opening placeholder is replaced, and only after that are
 * the pages worth checking. The view keeps a bounded run of pages and an index into it. The
 * painting tests build a single page effect from a page of that list and render it at chosen
 * points of the turn, 1 being flat and 0 fully turned.
 */
#include "module/book/reader/novel_reader.h"
#include "testkit/reader_prose.h"
#include "testkit/wait.h"
#include "widget/reader/novel_reader_page_turn.h"
#include "widget/reader/page_turn_effect_with_text_page.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QColor paper(250, 246, 236);

// Names a page as chapter.page, both counted from 0: the second chapter's first page is 1.0.
QString id(const std::optional<TextPage> &page)
{
    return page ? QStringLiteral("%1.%2").arg(page->chapterIndex).arg(page->pageIndex)
                : QStringLiteral("none");
}

void press(QWidget &widget, int key)
{
    // sendEvent delivers at once, so the view has handled the key when press returns.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
}

void mouse(QWidget &widget, QEvent::Type type, QPointF at)
{
    // Qt's buttons argument is the state after the event, so a release carries no held button
    // while a press or move carries the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Counts the pixels of an image that differ from a colour.
int inked(const QImage &image, QColor background, QRect area)
{
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, so the loops include them: a
    // height of 40 from 560 ends at 599.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != background)
                ++count;
        }
    }
    return count;
}

} // namespace

// A shown view over a reader of chapters with 8, 16, 24 … paragraphs, each several pages long.
class NovelReaderPageTurnTest : public ::testing::Test
{
protected:
    // The page drawn at a point of its turn, on a transparent picture.
    static QImage paintedAt(PageTurnEffectWithTextPage &page, double value)
    {
        page.setValue(value);
        QImage image(page.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty flags leave out the widget's window background and its children, so pixels still
        // transparent in the image are those the page did not paint.
        page.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

    void open(int chapterCount, int start, ThemeColour background = paper)
    {
        QList<NovelChapter> chapters;
        // Ids count from 1 while chapterIndex counts from 0, so the chapter at index 2 has id 3,
        // the title 第3章 and 3 * 8 = 24 paragraphs.
        for (int i = 1; i <= chapterCount; ++i) {
            NovelChapter c;
            c.id = i;
            c.words = 350;
            c.volume = QStringLiteral("第一卷");
            c.title = QStringLiteral("第%1章").arg(i);
            chapters.append(c);
        }
        // The old view was built on a plain pointer to the old reader, so it goes before the
        // reader is replaced when a test opens more than once.
        view.reset();
        reader = std::make_unique<NovelReader>();
        reader->setContents(
            chapters, [](NovelChapter c) -> QCoro::Task<QString> { co_return readerProse(int(c.id) * 8); },
            start);
        view = std::make_unique<NovelReaderPageTurn>(reader.get(), background);
        view->resize(400, 600);
        view->show();
    }

    // Any placeholder other than the opening one ends the wait: the text for an empty book counts
    // as loaded, and so does an empty list once pages are there.
    bool loaded() const
    {
        return waitUntil([this] {
            return view->placeholder()
                != QStringList {
                    QStringLiteral("　　正在初始化，请稍后！"), QStringLiteral("（づ￣3￣）づ╭❤～墨岚创作")};
        });
    }

    // Declared before view and so destroyed after it, since the view is built on a pointer to the
    // reader.
    std::unique_ptr<NovelReader> reader;
    std::unique_ptr<NovelReaderPageTurn> view;
};

TEST_F(NovelReaderPageTurnTest, ABookWithoutChaptersShowsTheEmptyPlaceholderAndIgnoresTurns)
{
    open(0, 0);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->placeholder(),
        (QStringList {
            QStringLiteral("　　没有章节啦，还不快去码字！！"), QStringLiteral(" ~ (o´ω`o)ﾉ 墨岚创作")}));
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
        press(*view, key);
    mouse(*view, QEvent::MouseButtonPress, QPointF(350, 300));
    mouse(*view, QEvent::MouseButtonRelease, QPointF(350, 300));
    EXPECT_EQ(view->currentIndex(), -1);
    EXPECT_FALSE(view->currentPage());
}

TEST_F(NovelReaderPageTurnTest, OpensAtTheChapterWithThePreviousChaptersLastPageOneStepBack)
{
    open(3, 1);
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(view->placeholder().isEmpty());
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("1.0"));
    // Index 0 holds the last page of the previous chapter, so the start page 1.0 sits at index 1.
    ASSERT_EQ(view->currentIndex(), 1);
    EXPECT_EQ(view->pages().first().chapterIndex, 0);

    press(*view, Qt::Key_Left);
    EXPECT_EQ(id(view->currentPage()), id(view->pages().at(view->currentIndex())));
    EXPECT_EQ(view->currentPage()->chapterIndex, 0) << "back into the previous chapter";
    EXPECT_EQ(reader->chapterIndex(), 0);
    press(*view, Qt::Key_Right);
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("1.0"));
    press(*view, Qt::Key_Down);
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("1.1"));
    press(*view, Qt::Key_Up);
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("1.0"));
}

TEST_F(NovelReaderPageTurnTest, TheFirstPageOfTheBookCannotBeTurnedBack)
{
    open(2, 0);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->currentIndex(), 0);
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("0.0"));
    press(*view, Qt::Key_Left);
    // A tap at 50 of 400 is in the left half and asks for the page before, which does not exist
    // here.
    mouse(*view, QEvent::MouseButtonPress, QPointF(50, 300));
    mouse(*view, QEvent::MouseButtonRelease, QPointF(50, 300));
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("0.0"));
    mouse(*view, QEvent::MouseButtonPress, QPointF(350, 300));
    mouse(*view, QEvent::MouseButtonRelease, QPointF(350, 300));
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("0.1")) << "a tap on the right half turns forward";
}

TEST_F(NovelReaderPageTurnTest, EveryTurningKeyTurnsOnePage)
{
    struct Case
    {
        const char *name;
        Qt::Key forward;
        Qt::Key backward;
    };
    const Case cases[] = {
        {"right and left", Qt::Key_Right, Qt::Key_Left},
        {"down and up", Qt::Key_Down, Qt::Key_Up},
        {"page down and page up", Qt::Key_PageDown, Qt::Key_PageUp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh reader and view for each case, so each pair of keys starts at 0.0.
        open(2, 0);
        ASSERT_TRUE(loaded());
        press(*view, c.forward);
        EXPECT_TRUE(waitUntil([this] { return id(view->currentPage()) == QStringLiteral("0.1"); }));
        press(*view, c.backward);
        EXPECT_TRUE(waitUntil([this] { return id(view->currentPage()) == QStringLiteral("0.0"); }));
    }
}

TEST_F(NovelReaderPageTurnTest, TurningOnKeepsAtMostTwentyPagesAndStopsAtTheLastPage)
{
    open(6, 0);
    ASSERT_TRUE(loaded());
    QStringList seen;
    // The bound only stops a runaway loop; the normal way out is a turn that leaves the page
    // unchanged.
    for (int turn = 0; turn < 200; ++turn) {
        const QString before = id(view->currentPage());
        seen << before;
        press(*view, Qt::Key_Right);
        // Waits until two pages lie beyond the current one, for instance at index 17 of 20, or the
        // book's last page is loaded. Pressing on sooner could find no next page and end the loop
        // early.
        waitUntil([this] {
            return view->currentIndex() < view->pages().size() - 2
                || reader->isLastPage(view->pages().last());
        });
        ASSERT_LE(view->pages().size(), NovelReaderPageTurn::maxPages);
        EXPECT_EQ(id(view->currentPage()), id(view->pages().at(view->currentIndex())));
        if (id(view->currentPage()) == before)
            break;
    }
    ASSERT_TRUE(view->currentPage());
    EXPECT_TRUE(reader->isLastPage(*view->currentPage())) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(view->currentPage()->chapterIndex, 5);
    // Seeing more pages than the view may hold at a time shows that old ones were dropped on the
    // way.
    EXPECT_GT(seen.size(), NovelReaderPageTurn::maxPages) << "the book is longer than the window of pages";
    EXPECT_EQ(seen.removeDuplicates(), 0) << "every turn shows a new page";
}

TEST_F(NovelReaderPageTurnTest, EndShowsTheLastChapterAndHomeTheFirst)
{
    open(3, 0);
    ASSERT_TRUE(loaded());
    press(*view, Qt::Key_End);
    // The optional is tested first, since reading the chapter of an absent page would be
    // undefined.
    ASSERT_TRUE(waitUntil([this] { return view->currentPage() && view->currentPage()->chapterIndex == 2; }));
    EXPECT_EQ(id(view->currentPage()), QStringLiteral("2.0"));
    EXPECT_EQ(view->pages().first().chapterIndex, 1);
    press(*view, Qt::Key_Left);
    EXPECT_EQ(view->currentPage()->chapterIndex, 1);
    press(*view, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([this] { return id(view->currentPage()) == QStringLiteral("0.0"); }));
}

// A forward drag puts the page back when released above 0.93 and turns it at or below.
TEST_F(NovelReaderPageTurnTest, AForwardDragTurnsOnlyPastTheThreshold)
{
    struct Case
    {
        const char *name;
        double dragged; // share of the view's width dragged to the left
        const char *shown;
    };
    const Case cases[] = {
        {"short drag puts the page back", 0.05, "0.0"},
        {"long drag turns the page", 0.3, "0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(2, 0);
        ASSERT_TRUE(loaded());
        const double start = 300;
        mouse(*view, QEvent::MouseButtonPress, QPointF(start, 300));
        mouse(*view, QEvent::MouseMove, QPointF(start - 1, 300));
        // On a width of 400 the short drag is 20 pixels and leaves 0.95, above the threshold; the
        // long one is 120 and leaves 0.7. The long one ends at x 180, in the left half, and still
        // turns forward.
        mouse(*view, QEvent::MouseMove, QPointF(start - c.dragged * 400, 300));
        mouse(*view, QEvent::MouseButtonRelease, QPointF(start - c.dragged * 400, 300));
        EXPECT_EQ(id(view->currentPage()), QString::fromLatin1(c.shown));
    }
}

TEST_F(NovelReaderPageTurnTest, APagePaintsItsTextAndFooterFlatAndOnlyItsVisiblePartWhileTurning)
{
    open(3, 2);
    ASSERT_TRUE(loaded());
    const QList<TextPage> pages = view->pages();
    const auto third = std::find_if(pages.begin(), pages.end(),
        [](const TextPage &p) { return p.chapterIndex == 2 && p.pageIndex == 2; });
    ASSERT_NE(third, pages.end());
    PageTurnEffectWithTextPage page(*third, reader->pageStyle(), paper);
    page.resize(400, 600);
    const int count = reader->getChapterPageCount(*third);
    EXPECT_GT(count, 3);
    EXPECT_EQ(page.infoTexts(),
        (QStringList {QStringLiteral("第一卷"), QStringLiteral("第3章"), QStringLiteral("3/%1").arg(count),
            QStringLiteral("本章：350字")}));

    const auto paint = [&page](double value) { return paintedAt(page, value); };
    const QRect whole(0, 0, 400, 600);
    const QImage flat = paint(1);
    EXPECT_GT(inked(flat, paper, QRect(24, 54, 352, 400)), 500) << "the text is painted";
    EXPECT_GT(inked(flat, paper, QRect(0, 560, 120, 40)), 10) << "the footer is painted";

    EXPECT_EQ(inked(paint(0), Qt::transparent, whole), 0) << "a turned page paints nothing";

    const QImage turning = paint(0.5);
    // Half a turn leaves less than half the width visible. The check for empty pixels starts 40
    // pixels further right to leave room for the shadow.
    const int visible = int(PageTurnEffectWithTextPage::visibleWidth(400, 0.5));
    EXPECT_LT(visible, 400 * 0.5);
    EXPECT_EQ(inked(turning, Qt::transparent, QRect(visible + 40, 0, 400 - visible - 40, 600)), 0)
        << "nothing right of the page and its shadow";
    EXPECT_GT(inked(turning, paper, QRect(0, 54, visible, 400)), 100) << "the strips of the cached page";
}

// The paper takes the colour its source answers at each paint, as a theme's colour does after a switch:
// the view, a flat page and a turning page drawn from its cached picture alike.
TEST_F(NovelReaderPageTurnTest, ThePaperTakesTheColourItsSourceAnswersNow)
{
    const QColor night(0x24, 0x26, 0x2B);
    QColor current = paper;
    // The source captures current by reference, so assigning to it later changes the answer
    // without telling the view.
    open(3, 2, [&current] { return current; });
    ASSERT_TRUE(loaded());
    const QList<TextPage> pages = view->pages();
    ASSERT_FALSE(pages.isEmpty());
    PageTurnEffectWithTextPage page(pages.first(), reader->pageStyle(), [&current] { return current; });
    page.resize(400, 600);
    const auto paint = [&page](double value) { return paintedAt(page, value); };
    // Of the turning page: the pixels of that colour, the cached picture's strips among them.
    const QRect turning(0, 0, int(PageTurnEffectWithTextPage::visibleWidth(400, 0.5)), 600);
    const auto turningIn = [&](const QColor &colour) {
        // inked counts the pixels that differ, so the area less that count gives those of exactly
        // this colour.
        return turning.width() * turning.height() - inked(paint(0.5), colour, turning);
    };
    // Drawn once in the first colour, the cached picture included.
    EXPECT_EQ(paint(1).pixelColor(2, 2), paper);
    EXPECT_GT(turningIn(paper), 1000);
    EXPECT_EQ(view->grab().toImage().pixelColor(2, 2), paper);

    // No setter or signal follows the change; the next paint alone must ask the source again.
    current = night;
    EXPECT_EQ(paint(1).pixelColor(2, 2), night) << "a flat page";
    EXPECT_EQ(turningIn(paper), 0) << "a turning page's cached picture";
    EXPECT_GT(turningIn(night), 1000);
    EXPECT_EQ(view->grab().toImage().pixelColor(2, 2), night) << "the view";

    // The text of a turning page is in the page's own ink, as on a flat page: light on the night's paper.
    QPalette light = page.palette();
    light.setColor(QPalette::WindowText, QColor(0xD8, 0xDA, 0xDE));
    page.setPalette(light);
    const QImage turned = paint(0.5);
    // By qGray the night paper has a grey of 38, over the limit of 0x18 = 24, so the paper is not
    // counted but black text would be.
    int dark = 0;
    for (int y = turning.top(); y <= turning.bottom(); ++y)
        for (int x = turning.left(); x <= turning.right(); ++x)
            dark += qGray(turned.pixel(x, y)) < 0x18;
    EXPECT_EQ(dark, 0) << "no black text on the night's paper";
    EXPECT_GT(turningIn(night), 1000);
    EXPECT_GT(turning.width() * turning.height() - turningIn(night), 100) << "the text is drawn";
}
