/*
 * Runs a table of single Ctrl key presses against a loaded text and compares text and caret
 * afterwards, then removes a whole paragraph by repeated Ctrl+Backspace. Caret offsets are
 * positions in the QString, not in the UTF-8 bytes the cases are written in.
 */
#include "field_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// Ctrl with Backspace, Delete, Left and Right moves by words that know Chinese: a move stops at
// punctuation and between Chinese words, and steps over white space to the word behind it.
struct WordCase
{
    const char *name;
    const char *text;
    int caret;
    Qt::Key key;
    const char *expected; // the text after the key
    int expectedCaret;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WordCase; without it a failing case would print as raw bytes.
void PrintTo(const WordCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordMoves : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(WordMoves, StopAtWordsAndPunctuation)
{
    const WordCase &c = GetParam();
    FieldFixture f;
    f.load(QString::fromUtf8(c.text), c.caret);
    QTest::keyClick(&f.field, c.key, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(f.caret(), c.expectedCaret) << c.name;
}

// 15 characters: the indent is 0 to 2, 夜色 2 to 4, 如墨 4 to 6, the comma 6, 少年 7 to 9, and the full
// stop 14.
const char *const kLine = "　　夜色如墨，少年站在铜铃下。";

// Backspace moves the caret back by as many characters as it removes, Delete leaves it in place,
// and Left and Right leave the text as it was.
INSTANTIATE_TEST_SUITE_P(Table, WordMoves,
    ::testing::Values(WordCase {"Backspace at the end takes the full stop alone", kLine, 15,
                          Qt::Key_Backspace, "　　夜色如墨，少年站在铜铃下", 14},
        WordCase {"Backspace after a comma takes the comma alone", kLine, 7, Qt::Key_Backspace,
            "　　夜色如墨少年站在铜铃下。", 6},
        WordCase {"Backspace after a word takes the word", kLine, 9, Qt::Key_Backspace,
            "　　夜色如墨，站在铜铃下。", 7},
        WordCase {"Backspace after the indent takes the indent", kLine, 2, Qt::Key_Backspace,
            "夜色如墨，少年站在铜铃下。", 0},
        WordCase {"Delete takes the next word", kLine, 2, Qt::Key_Delete, "　　如墨，少年站在铜铃下。", 2},
        WordCase {"Delete before a comma takes the comma", kLine, 6, Qt::Key_Delete,
            "　　夜色如墨少年站在铜铃下。", 6},
        WordCase {"Left stops before the full stop", kLine, 15, Qt::Key_Left, kLine, 14},
        WordCase {"Left from the full stop stops before the last word", kLine, 14, Qt::Key_Left, kLine, 13},
        WordCase {
            "Right steps over the indent to the end of the first word", kLine, 0, Qt::Key_Right, kLine, 4},
        WordCase {"Backspace at a paragraph start takes the line break", "甲。\n　　乙", 3, Qt::Key_Backspace,
            "甲。　　乙", 2},
        WordCase {"Backspace takes a Latin word", "hello world", 11, Qt::Key_Backspace, "hello ", 6},
        WordCase {"Backspace steps over a space to the word before it", "hello world", 6, Qt::Key_Backspace,
            "world", 0}),
    testkit::CaseName());

TEST(WordMoves, RepeatedBackspaceNeverTakesAWholeParagraph)
{
    FieldFixture f;
    const QString line = QString::fromUtf8(kLine);
    // The caret starts at the end, at 5 + 15 = 20; the first five characters are the paragraph
    // above with its line break.
    f.load(QStringLiteral("上一段。\n") + line, 5 + int(line.size()));
    while (f.text().size() > 5) {
        const QString before = f.text();
        QTest::keyClick(&f.field, Qt::Key_Backspace, Qt::ControlModifier);
        ASSERT_LT(f.text().size(), before.size());
        // The indent is the step to watch: its 2 characters may go together, but with the line
        // break before them it would be 3.
        ASSERT_LE(before.size() - f.text().size(), 2)
            << "one word or mark at a time: " << f.text().toStdString();
    }
    EXPECT_EQ(f.text(), QStringLiteral("上一段。\n"));
}

} // namespace
