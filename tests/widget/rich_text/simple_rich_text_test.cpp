/*
 * Checks the markup that SimpleRichTextParser accepts and the way SimpleRichText draws it. The
 * parser tests parse a text, flatten the spans with describe into short strings and compare those
 * with tables of expected strings. The widget tests build a view, locate words through its plain
 * text and then read the character format at that place, measure heights or send mouse events.
 * Which characters count as marks depends on the delimiter set passed in, so the tables name the
 * set for each row.
 */
#include "tool/theme/themes.h"
#include "util/app_exception.h"
#include "widget/rich_text/simple_rich_text.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// A span as "text|marks": P plain, B bold, I italic, U underline, S strike-through, K clickable,
// c=#aarrggbb colour, bg=, fs= font size.
QString describe(const RichTextSpan &span)
{
    // Marks are added in a fixed order, because the tables compare whole strings: bold italic text
    // must read "B I", never "I B".
    QStringList marks;
    // Plain is more than having no marks. It is expected for a line without delimiters and for a
    // line break, while unmarked text in a line that has delimiters gives an empty list, as in
    // "请前往 |".
    if (span.plain)
        marks << QStringLiteral("P");
    if (span.bold)
        marks << QStringLiteral("B");
    if (span.italic)
        marks << QStringLiteral("I");
    if (span.underline)
        marks << QStringLiteral("U");
    if (span.strikeOut)
        marks << QStringLiteral("S");
    if (span.attributes.click)
        marks << QStringLiteral("K");
    // HexArgb prints alpha first, so an omitted alpha becomes visible: FF45D193 gives #ff45d193,
    // but 45D193 gives #0045d193.
    if (span.attributes.color)
        marks << QStringLiteral("c=") + span.attributes.color->name(QColor::HexArgb);
    if (span.attributes.backgroundColor)
        marks << QStringLiteral("bg=") + span.attributes.backgroundColor->name(QColor::HexArgb);
    if (span.attributes.fontSize)
        marks << QStringLiteral("fs=") + QString::number(*span.attributes.fontSize);
    // The bar is written even when there are no marks, which is why some expected strings end in
    // "|".
    return span.text + QLatin1Char('|') + marks.join(QLatin1Char(' '));
}

QStringList describe(const std::vector<RichTextSpan> &spans)
{
    QStringList out;
    for (const auto &span : spans)
        out << describe(span);
    return out;
}

// One row of the grammar table: the text is parsed with the given delimiters and must give these
// spans, written in the form describe produces.
struct GrammarCase
{
    const char *name;
    QString delimiters;
    QString text;
    QStringList spans;
};

// The rows copy these strings when grammarCases runs inside a test, by which time both have been
// initialised.
const QString dialog = SimpleRichText::dialogDelimiters.toString();
const QString search = SimpleRichText::searchDelimiters.toString();

std::vector<GrammarCase> grammarCases()
{
    // In the rows below "\\n" is a backslash followed by the letter n, which the parser turns into
    // a break span of its own; "\n" is a real line feed and stays inside its span.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    // A delimiter switches its own mark on or off, whatever else is on. In "*a/b*c/" the star
    // turns bold on for a, the slash adds italic for b, the second star ends bold and leaves c
    // italic. Marks also survive a typed break: in "*开\\n中间\\n关*" the middle line has no delimiter
    // and is plain, yet the last line is bold again.
    return {
        {"EmptyTextHasNoSpans", dialog, {}, {}},
        {"LineWithoutDelimiterIsPlainAndBracesAreText", dialog, s("纯文本 {color:red} 行"),
            {s("纯文本 {color:red} 行|P")}},
        {"StarsMakeBold", dialog, s("请前往 *微软官网* 下载"), {s("请前往 |"), s("微软官网|B"), s(" 下载|")}},
        {"TildeCarriesAColourBlock", dialog, s("~{color:FF45D193}WebView2~"), {s("WebView2|c=#ff45d193")}},
        {"SixHexDigitsGiveATransparentColour", dialog, s("#{color:45D193}x#"), {s("x|c=#0045d193")}},
        {"NamedColour", dialog, s("#{color:brown; backgroundColor : mint}x#"),
            {s("x|c=#ff9a6324 bg=#ffaaffc3")}},
        {"LaterKeyWinsAndUnknownKeysAreIgnored", dialog, s("#{foo:bar;color:red;color:blue}x#"),
            {s("x|c=#ff0000ff")}},
        {"FontSizeAndClick", dialog, s("#{fontSize:18.5;click:go}点我#"), {s("点我|K fs=18.5")}},
        {"SlashMakesItalic", dialog, s("/斜体/"), {s("斜体|I")}},
        {"UnderlineWinsOverStrikeThrough", dialog, s("_-x-_"), {s("x|U")}},
        {"BackslashShowsTheDelimiterAfterIt", dialog, s("a\\*b"), {s("a*b|")}},
        {"EscapedBackslashIsShownOnce", dialog, s("a\\\\b"), {s("a\\b|")}},
        {"BackslashBeforeAnOrdinaryCharacterIsShown", dialog, s("a\\b*c*"), {s("a\\b|"), s("c|B")}},
        {"BackslashAtTheEndOfALineIsShown", dialog, s("x*\\"), {s("x|"), s("\\|B")}},
        {"BackslashNBreaksTheLineAndKeepsTheMarks", dialog, s("*粗体\\n继续*"),
            {s("粗体|B"), s("\n|P"), s("继续|B")}},
        {"RealLineFeedDoesNotSplit", dialog, s("*a\nb*"), {s("a\nb|B")}},
        {"LineWithoutDelimitersIgnoresMarksStillOn", dialog, s("*开\\n中间\\n关*"),
            {s("开|B"), s("\n|P"), s("中间|P"), s("\n|P"), s("关|B")}},
        {"UnclosedMarkRunsToTheEnd", dialog, s("*abc"), {s("abc|B")}},
        {"MisNestedMarksSwitchEachOnItsOwn", dialog, s("*a/b*c/"), {s("a|B"), s("b|B I"), s("c|I")}},
        {"UnclosedBraceIsText", dialog, s("#{color:red x#"), {s("{color:red x|")}},
        {"BraceOnlyAtTheStartOfASegment", dialog, s("#x{color:red}#"), {s("x{color:red}|")}},
        {"SearchSetStrikesHyphenWrappedText", search, s("-已失效的结果-"), {s("已失效的结果|S")}},
        {"SearchSetLeavesStarsAlone", search, s("*a* #{color:ff3e7bfa}关键#"),
            {s("*a* |"), s("关键|c=#ff3e7bfa")}},
        {"WorkedNoticeExample", dialog, s("*同步失败时可选择\n#{color:FFE54D42}强制覆盖#云端内容*"),
            {s("同步失败时可选择\n|B"), s("强制覆盖|B c=#ffe54d42"), s("云端内容|B")}},
    };
}

TEST(SimpleRichTextParserTest, Grammar)
{
    for (const auto &c : grammarCases()) {
        // All rows share one test, so the trace is what names the failing row; EXPECT_EQ lets the
        // remaining rows run.
        SCOPED_TRACE(c.name);
        const QStringList spans = describe(SimpleRichTextParser(c.delimiters).parse(c.text));
        EXPECT_EQ(spans, c.spans) << spans.join(QStringLiteral(" ¦ ")).toStdString();
    }
}

// One malformed attribute block and the exact message its exception must carry.
struct ErrorCase
{
    const char *name;
    QString text;
    QString error;
};

TEST(SimpleRichTextParserTest, MalformedBlocksFailWithTheirMessage)
{
    // Shared by the rows whose key and value do not pair up. A trailing semicolon belongs here
    // because it leaves an empty pair behind it, just as "{}" does.
    const QString missing
        = QStringLiteral("attribute value is missing a value (e.g., you passed {key} but not {key:value}");
    const std::vector<ErrorCase> cases = {
        {"EmptyBlock", QStringLiteral("#{}x#"), missing},
        {"TrailingSemicolon", QStringLiteral("#{color:red;}x#"), missing},
        {"KeyWithoutValue", QStringLiteral("#{color}x#"), missing},
        {"TwoColons", QStringLiteral("#{color:red:blue}x#"), missing},
        {"NotAColour", QStringLiteral("~{color:zz0000}x~"), QStringLiteral("Invalid hexadecimal value")},
        {"NotANumber", QStringLiteral("#{fontSize:big}x#"), QStringLiteral("Invalid double: big")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The spans are dropped, as only the exception matters; reaching the next line means
            // the block was wrongly accepted.
            SimpleRichTextParser(dialog).parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

// A set is written like the inside of a regular expression's brackets, and delimiterCharacters
// lists the characters it stands for. The dialog set has seven, the backslash among them; the
// search set has two, so stars and slashes are ordinary text there.
TEST(SimpleRichTextParserTest, DelimiterSetsReadAsCharacterClassBodies)
{
    EXPECT_EQ(SimpleRichTextParser::delimiterCharacters(dialog), QStringLiteral("*~/_-\\#"));
    EXPECT_EQ(SimpleRichTextParser::delimiterCharacters(search), QStringLiteral("#-"));
}

TEST(SimpleRichTextParserTest, LongTextsStayFewSpans)
{
    // 250,000 copies of "a*b*" make a million characters. Each copy gives an unmarked a and a bold
    // b and leaves bold off again, hence 500,000 spans ending in "b|B".
    QString text;
    for (int i = 0; i < 250000; ++i)
        text += QStringLiteral("a*b*");
    const auto spans = SimpleRichTextParser(dialog).parse(text);
    ASSERT_EQ(spans.size(), 500000u);
    EXPECT_EQ(describe(spans.back()), QStringLiteral("b|B"));
    // Runs of one look become one span.
    const auto merged
        = SimpleRichTextParser(dialog).parse(QString(1000000, QLatin1Char('x')) + QStringLiteral("**"));
    // The closing "**" switches bold on and off around nothing and must not add an empty span.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.front().text.size(), 1000000);
}

// The character format of the first occurrence of `needle`.
QTextCharFormat formatOf(const SimpleRichText &view, const QString &needle)
{
    // An index into the plain text is used as a document position, so both must count characters
    // alike.
    const int at = view.plainText().indexOf(needle);
    EXPECT_GE(at, 0) << needle.toStdString();
    // QTextCursor takes a non-const document; the cast is only used for reading.
    QTextCursor cursor(const_cast<QTextDocument *>(&view.document()));
    // charFormat describes the character before the cursor, so the cursor goes one past the first
    // character of the needle.
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

TEST(SimpleRichTextTest, MarkedRunsTakeWeight400Or700AndPlainLinesKeepTheBase)
{
    // A base weight of 700 tells the two rules apart: unmarked text beside a mark drops to 400,
    // while a line without any delimiter keeps 700.
    const TextStyle heavy = themes::subtitle2().copyWith(13, QColor(Qt::black), 700);
    SimpleRichText view(QStringLiteral("请前往 *微软官网* 下载\\n没有标记的行"), heavy);
    EXPECT_EQ(view.plainText(), QStringLiteral("请前往 微软官网 下载\n没有标记的行"));
    EXPECT_EQ(formatOf(view, QStringLiteral("请前往")).fontWeight(), 400);
    EXPECT_EQ(formatOf(view, QStringLiteral("微软官网")).fontWeight(), 700);
    EXPECT_EQ(formatOf(view, QStringLiteral("没有标记")).fontWeight(), 700);
    EXPECT_FALSE(view.error().has_value());
}

TEST(SimpleRichTextTest, ColoursAndDecorationsReachTheDrawnText)
{
    SimpleRichText view(QStringLiteral("~{color:FF45D193}WebView2~ _下划线_ -删除-"), themes::subtitle2(),
        SimpleRichText::dialogDelimiters);
    EXPECT_EQ(formatOf(view, QStringLiteral("WebView2")).foreground().color().rgba(), 0xFF45D193u);
    EXPECT_TRUE(formatOf(view, QStringLiteral("下划线")).fontUnderline());
    EXPECT_TRUE(formatOf(view, QStringLiteral("删除")).fontStrikeOut());
    // Underline was switched off before this word, so it must not carry over into the struck text.
    EXPECT_FALSE(formatOf(view, QStringLiteral("删除")).fontUnderline());
}

TEST(SimpleRichTextTest, MalformedMarkupIsShownAsItStands)
{
    // The semicolon before the brace makes the block malformed. The view keeps the error instead
    // of throwing, and shows the marks and braces too.
    const QString text = QStringLiteral("#{color:red;}警告#");
    SimpleRichText view(text, themes::subtitle2());
    ASSERT_TRUE(view.error().has_value());
    EXPECT_EQ(view.plainText(), text);
}

TEST(SimpleRichTextTest, MaxLinesCutsTheTextAfterTheLastLine)
{
    const QString line = QStringLiteral("#{color:ff3e7bfa}关键#字出现在一段很长的章节正文里");
    SimpleRichText one(line + line + line + line, themes::subtitle2(), SimpleRichText::searchDelimiters, 1,
        TextOverflow::ellipsis);
    SimpleRichText all(line + line + line + line, themes::subtitle2(), SimpleRichText::searchDelimiters);
    // Truncation depends on the width, so both views get the same narrow size before they are
    // asked.
    one.resize(120, 20);
    all.resize(120, 20);
    EXPECT_TRUE(one.truncated());
    EXPECT_FALSE(all.truncated());
    // With a limit of one line this is the height of a single line, which serves as the unit for
    // the unlimited view.
    const int lineHeight = one.heightForWidth(120);
    EXPECT_GT(lineHeight, 0);
    EXPECT_GE(all.heightForWidth(120), 3 * lineHeight);
    one.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&one));
    EXPECT_FALSE(one.grab().isNull());
}

TEST(SimpleRichTextTest, ClickableSegmentShowsTheHandAndReportsTaps)
{
    SimpleRichText view(QStringLiteral("看这里：#{click:1}查看详情#"), themes::subtitle2());
    view.resize(300, 40);
    // The view has to be shown before its text layout is measured and mouse events are sent.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy tapped(&view, &SimpleRichText::spanTapped);
    const int at = view.plainText().indexOf(QStringLiteral("详"));
    const QTextBlock block = view.document().begin();
    const QTextLine line = block.layout()->lineForTextPosition(at);
    // Two pixels past the left edge of "详" and halfway down its line is well within the clickable
    // span. Layout coordinates serve as widget coordinates, and the position in the text equals
    // the position in the block because this is the first block.
    const QPoint inside(qRound(line.cursorToX(at)) + 2, qRound(line.y() + line.height() / 2));
    const QPoint outside(2, inside.y());

    // The plain text is tried first, so the hand seen afterwards must come from moving onto the
    // span.
    QTest::mouseMove(&view, outside);
    EXPECT_NE(view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&view, inside);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&view, Qt::LeftButton, {}, outside);
    EXPECT_EQ(tapped.count(), 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inside);
    ASSERT_EQ(tapped.count(), 1);
    // The whole span's text is reported, not just the character that was hit.
    EXPECT_EQ(tapped.at(0).at(0).toString(), QStringLiteral("查看详情"));
}

} // namespace
