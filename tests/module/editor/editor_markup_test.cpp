#include "module/editor/editor_markup.h"
#include "printers.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

QString zw(int n)
{
    return QString(n, EditorMarkup::kZeroWidth);
}

struct ParseCase
{
    const char *name;
    const char *text;
    QList<SpanItem::Kind> kinds;
    const char *clean;
    int words;
};

class MarkupParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(MarkupParse, SpansCleanTextAndWordCount)
{
    const ParseCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QList<SpanItem> spans = EditorMarkup::parseSpans(text);
    QList<SpanItem::Kind> kinds;
    int covered = 0;
    for (const SpanItem &s : spans) {
        kinds << s.kind;
        EXPECT_EQ(s.start, covered) << "pieces must tile the text";
        covered = s.end;
    }
    EXPECT_EQ(covered, text.size());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(editorCleanContent(text), QString::fromUtf8(c.clean));
    QByteArray utf8("kept");
    ASSERT_TRUE(EditorMarkup::appendCleanContentUtf8(QByteArrayView(c.text), utf8));
    EXPECT_EQ(utf8, QByteArray("kept") + c.clean) << "the stored UTF-8 cleaned alike";
    EXPECT_EQ(EditorMarkup::wordCount(text), c.words);
}

using K = SpanItem::Kind;
INSTANTIATE_TEST_SUITE_P(Grammar, MarkupParse,
    ::testing::Values(ParseCase {"BlockWithTwoStyles", "«粗 绿»好‼", {K::Block}, "好", 1},
        ParseCase {"EmptyStyleIsText", "«»x‼", {K::Range}, "«»x", 3},
        ParseCase {"EmptyRun", "«粗»‼", {K::Range}, "", 0},
        ParseCase {"RunInsideRun", "«粗»a«斜»b‼c‼", {K::Block, K::Range}, "abc", 3},
        ParseCase {"Link", "前«角»张三‼后", {K::Range, K::Action, K::Range}, "前张三后", 4},
        ParseCase {"LinkWithStyle", "«角 粗»x‼", {K::Block}, "x", 1},
        ParseCase {"MultiLineRunIsBlock", "a«粗»第一行\n第二行‼b", {K::Range, K::Block, K::Range},
            "a第一行\n第二行b", 8},
        ParseCase {"PlainWithIndent", "　　甲 乙\n", {K::Range}, "　　甲 乙\n", 2},
        ParseCase {"LoneMarks", "lone ‼ and « open", {K::Range}, "lone  and « open", 12},
        ParseCase {"Empty", "", {K::Range}, "", 0}),
    testkit::CaseName());

// The stored UTF-8 cleans to the bytes of the clean text, however marks nest, repeat or stay open,
// with characters of every length around them.
TEST(MarkupCleanUtf8, GivesTheCleanTextsBytes)
{
    const QString smile = QStringLiteral("\U0001F600");
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("«") + QString::number(i) + QStringLiteral("‼");
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"open inside a run", QStringLiteral("««粗»x‼y")},
        {"empty style then a run", QStringLiteral("«»«粗»x‼")},
        {"close before open", QStringLiteral("»«粗»x‼»")},
        {"end marks only", QStringLiteral("‼‼a‼")},
        {"end mark inside a style", QStringLiteral("a«粗‼»b‼c")},
        {"open without a close, then a run", QStringLiteral("«a‼b«c»d‼")},
        {"only the last open closes", many + QStringLiteral("»")},
        {"opens that never close", many},
        {"marks between long characters",
            smile + QStringLiteral("«") + smile + QStringLiteral("»") + smile + QStringLiteral("‼") + smile},
        {"similar bytes are not marks", QStringLiteral("·“‹›”…\u2038\u203D")},
        {"leading mark and zero byte", QStringLiteral("\uFEFF«粗»") + QChar(0) + QStringLiteral("‼")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray utf8;
        ASSERT_TRUE(EditorMarkup::appendCleanContentUtf8(c.text.toUtf8(), utf8));
        EXPECT_EQ(utf8, EditorMarkup::cleanContent(c.text).toUtf8());
    }
}

// Bytes that are not UTF-8 are left to the caller, who decodes them: nothing is appended.
TEST(MarkupCleanUtf8, RefusesBytesThatAreNotUtf8)
{
    for (const QByteArray &broken :
        {QByteArray("«粗»\xFF‼"), QByteArray("\xED\xA0\x80«a»b‼"), QByteArray("ab\xE5\xAD")}) {
        QByteArray out("kept");
        EXPECT_FALSE(EditorMarkup::appendCleanContentUtf8(broken, out)) << broken.toHex().toStdString();
        EXPECT_EQ(out, QByteArray("kept"));
    }
}

TEST(MarkupDisplay, KeepsLengthAndShowsEdgesOnlyWhenActive)
{
    const QString text = QStringLiteral("x«粗 绿»好‼y");
    const QList<SpanItem> spans = EditorMarkup::parseSpans(text);
    const QString inactive = EditorMarkup::displayText(text, spans, TextSelection::collapsed(0), true, true);
    EXPECT_EQ(inactive, QStringLiteral("x") + zw(5) + QStringLiteral("好") + zw(1) + QStringLiteral("y"));
    // Caret just before "«" (offset 1) makes the run active; the boundary counts.
    for (int caret : {1, 6, 8}) {
        const QString active
            = EditorMarkup::displayText(text, spans, TextSelection::collapsed(caret), true, true);
        EXPECT_EQ(active,
            QStringLiteral("x") + zw(4) + EditorMarkup::kEdgeOpen + QStringLiteral("好")
                + EditorMarkup::kEdgeClose + QStringLiteral("y"))
            << caret;
    }
    EXPECT_EQ(EditorMarkup::displayText(text, spans, TextSelection::collapsed(1), false, true), inactive);
    EXPECT_EQ(EditorMarkup::displayText(text, spans, TextSelection::collapsed(1), true, false), inactive);
    const QString link = QStringLiteral("«角»张三‼");
    EXPECT_EQ(EditorMarkup::displayText(link, EditorMarkup::parseSpans(link), {}, true, true),
        zw(1) + EditorMarkup::kLinkIcon + zw(1) + QStringLiteral("张三") + zw(1));
}

TEST(MarkupRule, ReadsWordsInAnyOrderLastColourWins)
{
    EXPECT_EQ(RunStyle::fromRule(QStringLiteral("绿 蓝")).color, 1);
    const RunStyle s = RunStyle::fromRule(QStringLiteral("删 未知 粗"));
    EXPECT_TRUE(s.bold && s.strike);
    EXPECT_FALSE(s.italic || s.underline);
    EXPECT_EQ(SpanRule(true, true, false, false, QStringLiteral("绿")).rule(), QStringLiteral("粗 斜 绿"));
    EXPECT_EQ(SpanRule::fromRule(QStringLiteral("绿 线 粗")).rule(), QStringLiteral("粗 线 绿"));
    EXPECT_EQ(SpanRule(true).copyWith({}, true, {}, {}, QString()).rule(), QStringLiteral("粗 斜"));
}

struct StyleCase
{
    const char *name;
    const char *text;
    int start;
    int end;
    SpanRule rule;
    const char *expected;
    int caret;
};

class MarkupApplyStyle : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(MarkupApplyStyle, RestylesTheSelection)
{
    const StyleCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const auto result
        = EditorMarkup::applySelectionSpan(text, EditorMarkup::parseSpans(text), {c.start, c.end}, c.rule);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, QString::fromUtf8(c.expected));
    EXPECT_EQ(result->selection, TextSelection::collapsed(c.caret));
}

const SpanRule kBoldItalic(true, true);
INSTANTIATE_TEST_SUITE_P(Rules, MarkupApplyStyle,
    ::testing::Values(
        // whole content of a run, with and without its end mark
        StyleCase {"WholeRunWithEndMark", "«粗»abc‼", 3, 7, kBoldItalic, "«粗 斜»abc‼", 8},
        StyleCase {"WholeRunWithoutEndMark", "«粗»abc‼", 3, 6, kBoldItalic, "«粗 斜»abc‼", 8},
        StyleCase {"WholeRunCleared", "«粗»abc‼", 3, 7, SpanRule(), "abc", 3},
        // a middle part of a run
        StyleCase {"MiddleOfRun", "«粗»abc‼", 4, 5, kBoldItalic, "«粗»a‼«粗 斜»b‼«粗»c‼", 11},
        // a head part of a run
        StyleCase {"HeadOfRun", "«粗»abc‼", 3, 4, SpanRule(false, true), "«斜»a‼«粗»bc‼", 4},
        // plain text
        StyleCase {"PlainText", "xy", 0, 2, SpanRule(false, false, false, false, QStringLiteral("黄")),
            "«黄»xy‼", 5},
        // from plain text into the middle of a run: the run splits
        StyleCase {
            "PlainIntoRunMiddle", "x«粗»abc‼", 0, 5, SpanRule(false, false, true), "«线»xa‼«粗»bc‼", 5},
        // ending right after a run's end mark
        StyleCase {"EndingAfterEndMark", "x«粗»ab‼", 0, 7, SpanRule(false, false, true), "«线»xab‼", 6},
        // two whole runs and the text between become one run
        StyleCase {
            "TwoRunsMerge", "«粗»a‼-«斜»b‼", 0, 11, SpanRule(false, false, false, true), "«删»a-b‼", 6},
        // from inside a run's content past its end
        StyleCase {"InsideRunPastEnd", "«粗»abc‼xy", 5, 9, SpanRule(false, true), "«粗»ab‼«斜»cxy‼", 12},
        // from the start of a run's content past its end: no empty run is left behind
        StyleCase {"RunStartPastEnd", "«粗»abc‼xy", 3, 9, SpanRule(false, true), "«斜»abcxy‼", 8},
        // an element link whose name is selected becomes an ordinary run
        StyleCase {"LinkNameSelected", "«角»张三‼", 3, 5, SpanRule(true), "«粗»张三‼", 5},
        // from plain text to the end of a run's content: the run's end mark closes the new run
        StyleCase {"PlainToRunContentEnd", "x«粗»ab‼", 0, 6, SpanRule(false, false, true), "«线»xab‼", 6},
        // from inside one run to the end of the next one's content: no empty run is left behind
        StyleCase {"RunIntoNextRunEnd", "«粗»xy‼«粗»xy‼", 4, 11, SpanRule(false, true), "«粗»x‼«斜»yxy‼", 11},
        // a selection of hidden marks only changes nothing
        StyleCase {"HiddenMarksOnly", "«粗»ab‼«斜»c‼", 5, 9, SpanRule(true), "«粗»ab‼«斜»c‼", 9}),
    testkit::CaseName());

TEST(MarkupCurrentSpan, OnlyARunHoldingTheWholeSelection)
{
    const QString text = QStringLiteral("«粗 绿»abc‼xy");
    const QList<SpanItem> spans = EditorMarkup::parseSpans(text);
    EXPECT_EQ(
        EditorMarkup::currentSpan(spans, {5, 7}), SpanRule(true, false, false, false, QStringLiteral("绿")));
    EXPECT_FALSE(EditorMarkup::currentSpan(spans, {5, 10}).has_value());
    EXPECT_FALSE(EditorMarkup::currentSpan(spans, {10, 11}).has_value());
    EXPECT_FALSE(EditorMarkup::currentSpan(spans, TextSelection::collapsed(6)).has_value());
}

} // namespace
