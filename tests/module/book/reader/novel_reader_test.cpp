/*
 * Tests pagination at two levels: buildTextPages() alone, for how one chapter breaks into lines
 * and pages, and a whole NovelReader, for the pages it hands out at chapter borders, after a jump
 * and after a resize. The reader needs contents and a size before getInitPages(), and the tests
 * read the chapters' page lists after that call has finished. waitFor() runs each coroutine to its
 * end, giving back its result or letting its AppException through to the test.
 */
#include "module/book/reader/novel_reader.h"
#include "testkit/reader_prose.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

constexpr double width = 400;
constexpr double height = 600;

// A content of std::nullopt means the text has yet to be fetched through the fill callback, while
// an empty string is a chapter whose text is known to be empty.
NovelChapter chapter(qint64 id, QString title, std::optional<QString> content)
{
    NovelChapter c;
    c.id = id;
    c.words = 350;
    c.volume = QStringLiteral("无名卷");
    c.title = std::move(title);
    c.content = std::move(content);
    return c;
}

// Joins the lines with nothing between them, so the result can be compared with the source text
// once its line breaks are removed. A character lost or doubled at a line or page border shows up
// as a difference.
QString textOf(const QList<TextPage> &pages, bool titles)
{
    QString text;
    for (const TextPage &page : pages) {
        for (const TextLine &line : page.lines) {
            if (line.isTitle == titles)
                text += line.text;
        }
    }
    return text;
}

// The height and width of a line as the layout measures it (with the fonts that stand in for missing
// glyphs).
QSizeF measured(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text never wraps, so the single line created here holds all of it and
    // its natural width is the width of the whole text.
    line.setLineWidth(1e9);
    layout.endLayout();
    return {line.naturalTextWidth(), line.height()};
}

// Writes pages as "chapter.page" in list order, for example "0.4 0.3", so comparing the text
// checks the order as well as the pages.
QString ids(const QList<TextPage> &pages)
{
    QStringList list;
    for (const TextPage &page : pages)
        list << QStringLiteral("%1.%2").arg(page.chapterIndex).arg(page.pageIndex);
    return list.join(QLatin1Char(' '));
}

} // namespace

class NovelReaderTest : public ::testing::Test
{
protected:
    PageStyle style()
    {
        PageStyle s = PageStyle::preview();
        s.setSize(QSizeF(width, height));
        return s;
    }

    // Three chapters of several pages each, loaded through the fill callback.
    void open(NovelReader &reader, int start)
    {
        QList<NovelChapter> chapters {chapter(1, QStringLiteral("第一章"), std::nullopt),
            chapter(2, QStringLiteral("第二章"), std::nullopt),
            chapter(3, QStringLiteral("第三章"), std::nullopt)};
        reader.setContents(
            chapters,
            [this](NovelChapter c) -> QCoro::Task<QString> {
                // Counts the chapters fetched, which lets a test see how many the reader loads for
                // one request.
                ++fills;
                // The argument differs per chapter (8, 16 and 24). The chapter is taken by value,
                // so the coroutine has its own copy whenever it runs.
                co_return readerProse(int(c.id) * 8);
            },
            start);
        reader.setSize(width, height);
    }

    int fills = 0;
};

TEST_F(NovelReaderTest, PagesHoldTheWholeTextAndFillTheirColumns)
{
    const PageStyle s = style();
    const QString content = readerProse(30);
    const QList<TextPage> pages
        = NovelReader::buildTextPages(s, 4, chapter(9, QStringLiteral("第一章 风起"), content));
    ASSERT_GT(pages.size(), 2);
    EXPECT_EQ(textOf(pages, true), QStringLiteral("第一章 风起"));
    EXPECT_EQ(textOf(pages, false), QString(content).remove(QLatin1Char('\n')));
    // 600 - 48 - 30 = 522, the y at which the last line of a full page has to end, give or take 1.
    const double bottom = height - 48 - 30;
    for (const TextPage &page : pages) {
        SCOPED_TRACE(page.toString().toStdString());
        EXPECT_EQ(page.chapterIndex, 4);
        EXPECT_EQ(page.pageIndex, pages.indexOf(page));
        ASSERT_FALSE(page.lines.isEmpty());
        const TextLine &last = page.lines.last();
        const double lineBottom = last.dy + measured(s.content.font, last.text).height();
        // Every page but the last must reach the bottom line; the last one may stop short, but
        // must not run over it.
        if (page.pageIndex + 1 < pages.size())
            EXPECT_NEAR(lineBottom, bottom, 1.0) << "a full page ends on the bottom line";
        else
            EXPECT_LE(lineBottom, bottom + 1.0);
        for (const TextLine &line : page.lines) {
            EXPECT_GE(line.dy, 54);
            EXPECT_DOUBLE_EQ(line.dx, 24);
            if (line.letterSpacing) {
                // The spacing counts once per character, the last one included: a natural width of
                // 330 with 20 characters and a spacing of 1.1 gives 330 + 22 = 352.
                const double stretched
                    = measured(s.content.font, line.text).width() + *line.letterSpacing * line.text.size();
                EXPECT_NEAR(stretched, s.columnWidth, 1.0) << line.text.toStdString();
            }
        }
    }
    // The width check in the loop skips lines without spacing, so it would also pass if no line
    // were stretched at all. This rules that out.
    EXPECT_TRUE(pages.at(0).lines.at(1).letterSpacing.has_value() || pages.at(0).lines.at(2).letterSpacing)
        << "a full content line is stretched";
}

// Even a chapter with neither title nor text gives one page, with no lines on it, so each chapter
// has a page to show. None of these lines may be stretched, as a paragraph's last line keeps its
// natural width.
TEST_F(NovelReaderTest, ShortChaptersGiveOnePage)
{
    struct Case
    {
        const char *name;
        QString title;
        QString content;
        QString lines; // "T" a title line, "C" a content line
    } cases[] = {
        {"title only", QStringLiteral("第一章"), QString(), QStringLiteral("T")},
        {"nothing", QString(), QString(), QString()},
        {"last paragraph line keeps its length", QString(), QStringLiteral("短句。"), QStringLiteral("C")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TextPage> pages = NovelReader::buildTextPages(style(), 0, chapter(1, c.title, c.content));
        ASSERT_EQ(pages.size(), 1);
        QString kinds;
        for (const TextLine &line : pages.at(0).lines) {
            kinds += line.isTitle ? QLatin1Char('T') : QLatin1Char('C');
            EXPECT_FALSE(line.letterSpacing.has_value());
        }
        EXPECT_EQ(kinds, c.lines);
    }
}

TEST_F(NovelReaderTest, FirstPagesAndNeighboursAcrossChapters)
{
    NovelReader reader;
    open(reader, 1);
    const QList<TextPage> first = waitFor(reader.getInitPages());
    EXPECT_EQ(fills, 3) << "the current chapter and its two neighbours";
    const int before = reader.chapters().at(0).pages->size();
    const int current = reader.chapters().at(1).pages->size();
    ASSERT_GT(current, 2);
    // The expected page has no lines and still equals the real one: the chapter and page index
    // identify a page here.
    EXPECT_EQ(first.first(), (TextPage {nullptr, 0, before - 1, {}}))
        << "the last page of the chapter before";
    EXPECT_EQ(first.at(1), (TextPage {nullptr, 1, 0, {}}));
    EXPECT_EQ(first.last(), (TextPage {nullptr, 2, 0, {}}));
    EXPECT_EQ(first.size(), current + 2);

    // Going back lists the nearest page first. With 5 pages in the chapter before, the result is
    // "0.4 0.3".
    EXPECT_EQ(ids(waitFor(reader.getPrevPages(TextPage {nullptr, 1, 0, {}}))),
        QStringLiteral("0.%1 0.%2").arg(before - 1).arg(before - 2));
    EXPECT_EQ(ids(waitFor(reader.getPrevPages(TextPage {nullptr, 0, 1, {}}))), QStringLiteral("0.0"));
    const int last = reader.chapters().at(2).pages->size();
    EXPECT_EQ(ids(waitFor(reader.getNextPages(TextPage {nullptr, 2, last - 2, {}}))),
        QStringLiteral("2.%1").arg(last - 1));
    // From the last page of the middle chapter, all five pages must come from the third one.
    EXPECT_EQ(waitFor(reader.getNextPages(TextPage {nullptr, 1, current - 1, {}})).size(), 5);
    // Last means last in the book: the final page of the middle chapter does not count.
    EXPECT_TRUE(reader.isLastPage(TextPage {nullptr, 2, last - 1, {}}));
    EXPECT_FALSE(reader.isLastPage(TextPage {nullptr, 1, current - 1, {}}));
}

TEST_F(NovelReaderTest, JumpsAndResizes)
{
    NovelReader reader;
    open(reader, 0);
    const QList<TextPage> first = waitFor(reader.getInitPages());
    EXPECT_EQ(first.first(), (TextPage {nullptr, 0, 0, {}})) << "nothing before the first chapter";
    QList<TextPage> shown;
    reader.setOnPages([&shown](QList<TextPage> pages) { shown = std::move(pages); });
    // Opens the last chapter at its first page, not at the book's final page. The new pages arrive
    // through the callback set above, which therefore has to be in place first.
    waitFor(reader.gotoEnd());
    EXPECT_EQ(reader.chapterIndex(), 2);
    EXPECT_EQ(shown.at(0).chapterIndex, 1) << "the chapter before's last page one step back";
    EXPECT_EQ(shown.at(1), (TextPage {nullptr, 2, 0, {}}));
    EXPECT_EQ(reader.getCurrentChapter()->id, 3);

    // Returns a marker text when nothing is thrown, so a missing failure breaks the comparison
    // instead of passing unnoticed.
    const auto failure = [&reader](NovelChapter c) {
        try {
            waitFor(reader.gotoChapter(c));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(failure(chapter(99, QString(), QString())), QStringLiteral("不存在的小说章节"));

    // Read before the resize, because the chapter is paged anew for the new height and the old
    // count is gone afterwards.
    const int pagesBefore = reader.chapters().at(2).pages->size();
    reader.setSize(width, height / 2);
    const QList<TextPage> again = waitFor(reader.getInitPages());
    EXPECT_EQ(again.at(1), (TextPage {nullptr, 2, 0, {}})) << "restarts at the chapter shown last";
    EXPECT_GT(reader.chapters().at(2).pages->size(), pagesBefore);
}

TEST_F(NovelReaderTest, FirstPagesNeedContentsAndSize)
{
    const auto failure = [](NovelReader &reader) {
        try {
            waitFor(reader.getInitPages());
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    NovelReader empty;
    // Contents and size are both missing here, and the contents are reported first. The same
    // reader is then completed step by step, so each call meets the next condition.
    EXPECT_EQ(failure(empty), QStringLiteral("未设置阅读器的章节目录"));
    empty.setContents(
        {}, [](NovelChapter) -> QCoro::Task<QString> { co_return QString(); }, 0);
    EXPECT_EQ(failure(empty), QStringLiteral("未设置阅读器的窗口大小"));
    empty.setSize(width, height);
    EXPECT_TRUE(waitFor(empty.getInitPages()).isEmpty()) << "a book without chapters";
}
