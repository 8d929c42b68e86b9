/*
 * Checks the chapter layout: trimming lines, indenting paragraphs, thinning or adding blank lines,
 * and moving the caret along with the text. A table of cases runs through Composing::format, each
 * comparing both the new text and the new caret offset. Two further tests check that a second pass
 * changes nothing and that _trim, which works on text holding the caret marker, keeps the marker
 * on the right side of the words.
 */
#include "testkit/case_name.h"
#include "util/novel/composing.h"

#include <gtest/gtest.h>

namespace {

// Two characters long, and NL below is three. The expected caret offsets in the table count on
// these lengths.
const QString I = QStringLiteral("\u3000\u3000"); // the paragraph indent
const QString NL = QStringLiteral("\n\u3000\u3000"); // a line break when indenting

struct LayoutCase
{
    const char *name;
    QString text;
    // Offset into text before formatting, or -1 for no caret, in which case the result is -1 too.
    int cursor;
    bool indent;
    bool singleSpace;
    // The number of blank lines to write at each line break: 0 drops them and 3 writes three even
    // where there were none. With -1 the blank lines of the text stay as they are.
    int keepLine;
    QString expected;
    int expectedCursor;
};

class ComposingTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ComposingTest, Layout)
{
    const LayoutCase &c = GetParam();
    const FormatResult result = Composing::format(c.text, c.cursor, c.indent, c.singleSpace, c.keepLine);
    EXPECT_EQ(result.text, c.expected);
    EXPECT_EQ(result.cursor, c.expectedCursor);
    // The marker is an internal aid and must never reach the author's text, whether or not a caret
    // was given.
    EXPECT_FALSE(result.text.contains(Composing::marker));
}

// Two line breaks in a row make one blank line, so the text below with three breaks has two.
const QString twoParagraphsOneBlank = QStringLiteral("第一段\n\n第二段");
const QString twoParagraphsTwoBlanks = QStringLiteral("第一段\n\n\n第二段");

// Caret offsets can be checked by adding up lengths. For "甲\n\n乙" with the caret at 2 and blank
// lines dropped, the result is the indent (2), 甲 (1) and a break with its indent (3), so the caret
// lands at 6, just before 乙. With the blank line kept, 6 is the end of that indented blank line
// instead. For "a   b" with single spaces, a caret at 2 lies inside the run that collapses and
// ends at 1, before the one space left.
INSTANTIATE_TEST_SUITE_P(Composing, ComposingTest,
    ::testing::Values(LayoutCase {"BlankLineKeptHoldsTheIndent", twoParagraphsOneBlank, -1, true, false, -1,
                          I + "第一段" + NL + NL + "第二段", -1},
        LayoutCase {"TwoBlanksBecomeOne", twoParagraphsTwoBlanks, -1, true, false, 1,
            I + "第一段" + NL + NL + "第二段", -1},
        LayoutCase {
            "BlanksDropped", twoParagraphsTwoBlanks, -1, true, false, 0, I + "第一段" + NL + "第二段", -1},
        LayoutCase {
            "NoIndentBlanksDropped", twoParagraphsTwoBlanks, -1, false, false, 0, "第一段\n第二段", -1},
        LayoutCase {"ThreeBlanksWritten", QStringLiteral("甲\n乙"), -1, false, false, 3, "甲\n\n\n\n乙", -1},
        LayoutCase {"SingleSpaceCollapsesEveryWhiteSpace", QStringLiteral("a  b\t c"), -1, true, true, -1,
            I + "a b c", -1},
        LayoutCase {"SingleSpaceIdeographicSpaceBetweenWords", QStringLiteral("林雪\u3000出门"), -1, false,
            true, -1, "林雪 出门", -1},
        LayoutCase {"InnerSpacesStayWithoutSingleSpace", QStringLiteral(" a  b\u3000 \r"), -1, false, false,
            -1, "a  b", -1},
        LayoutCase {"CarriageReturnsAndEdgeSpacesGo", QStringLiteral("\u3000甲 \r\n 乙\u3000\r"), -1, true,
            false, -1, I + "甲" + NL + "乙", -1},
        LayoutCase {"CaretKeepsItsCharacter", QStringLiteral("abcd"), 2, true, false, -1, I + "abcd", 4},
        LayoutCase {"CaretOnADroppedBlankLineGoesAfterTheNextIndent", QStringLiteral("甲\n\n乙"), 2, true,
            false, 0, I + "甲" + NL + "乙", 6},
        LayoutCase {"CaretOnAKeptBlankLine", QStringLiteral("甲\n\n乙"), 2, true, false, -1,
            I + "甲" + NL + NL + "乙", 6},
        LayoutCase {
            "CaretInTrimmedSpacesStaysAtTheText", QStringLiteral("甲   "), 3, false, false, -1, "甲", 1},
        LayoutCase {
            "CaretAtTheVeryEnd", QStringLiteral("甲\n乙"), 3, true, false, -1, I + "甲" + NL + "乙", 7},
        LayoutCase {"CaretInsideCollapsedSpaceMakesNoDoubleSpace", QStringLiteral("a   b"), 2, false, true,
            -1, "a b", 1},
        LayoutCase {"TrailingLineBreakEndsWithTheBreakAndTheBlanks", QStringLiteral("甲\n"), -1, true, false,
            1, I + "甲" + NL + NL, -1},
        LayoutCase {"TrailingLineBreakKept", QStringLiteral("甲\n"), -1, true, false, -1, I + "甲" + NL, -1},
        // The first paragraph after dropped leading blank lines still opens with its indent.
        LayoutCase {"LeadingBlankLinesDroppedFirstParagraphIndented", QStringLiteral("\n\n甲\n乙"), -1, true,
            false, 0, I + "甲" + NL + "乙", -1},
        LayoutCase {"LeadingCaretLineDroppedCaretAfterTheIndent", QStringLiteral("\n甲"), 0, true, false, 0,
            I + "甲", 2},
        LayoutCase {"LeadingBlankLinesKept", QStringLiteral("\n甲"), -1, true, false, -1, NL + "甲", -1},
        LayoutCase {"Empty", QString(), -1, true, false, -1, QString(), -1},
        LayoutCase {"EmptyWithCaret", QString(), 0, true, false, -1, QString(), 0}),
    testkit::CaseName());

// The text mixes plain and ideographic spaces, a carriage return, blank lines and a trailing
// break. A pass that added its indent or its blank lines to those already there, instead of
// replacing them, would make the text grow on each run.
TEST(ComposingIdempotence, FormattingTwiceChangesNothing)
{
    const QString text
        = QStringLiteral("  第一章的开头，  雪落。\r\n\n\n\u3000他说：“走吧。” \n\n最后一段\n");
    for (const bool indent : {true, false}) {
        for (const bool single : {true, false}) {
            for (const int keep : {-1, 0, 1, 3}) {
                const QString once = Composing::format(text, -1, indent, single, keep).text;
                EXPECT_EQ(Composing::format(once, -1, indent, single, keep).text, once)
                    << "indent " << indent << " single " << single << " keep " << keep;
            }
        }
    }
}

// White space goes from both sides of a marker that stands at an edge, while the marker itself
// stays. Tabs are not trimmed, so the third case loses only its outer spaces.
TEST(ComposingTrim, KeepsTheMarkerOnItsSide)
{
    const QString m = QString(Composing::marker);
    EXPECT_EQ(Composing::_trim(" " + m + " 甲 "), m + "甲");
    EXPECT_EQ(Composing::_trim("\u3000甲 " + m + "\r"), "甲" + m);
    EXPECT_EQ(Composing::_trim(" \t甲\t "), "\t甲\t");
    EXPECT_EQ(Composing::_trim(" " + m + " "), m);
}

} // namespace
