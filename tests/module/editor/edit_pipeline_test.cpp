/*
 * Drives an EditorEditableTextState through complete edits and checks the text, caret, change
 * callback, word count and highlight ranges that result. The shared fixture wires the state to a
 * clock moved by hand, a monitor that keeps its log lines, and lists that collect the callbacks. A
 * test loads a value directly, then hands the state the value an editor would propose after a key
 * press, paste or composition step, and compares what the state made of it. Tables cover the
 * writing rules, the repair of cut markup, caret placement and the length limit; single tests
 * cover sequences in which an earlier step changes the outcome of a later one. Offsets are UTF-16
 * units.
 */
#include "module/editor/editor_editable_text_state.h"
#include "printers.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// Time stands still unless a test adds to ms, so the intervals between edits are exact and do not
// depend on how fast the test runs.
class FakeClock : public EditorClock
{
public:
    qint64 ms = 1'000'000;
    qint64 nowMs() const override { return ms; }
};

// The callback given to the base captures this and writes to lines, which is constructed after the
// base. It may therefore run only once construction is complete, and a copy would still write to
// the object it was copied from.
class RecordingMonitor : public ArticleCheatMonitor
{
public:
    RecordingMonitor()
        : ArticleCheatMonitor([this](const QString &line) { lines << line; })
    { }
    QStringList lines;
};

// The state receives the addresses of members and callbacks that capture this, so a Field must
// stay where it was built and not be copied or moved.
struct Field
{
    // Indent comes first here but second in the config's constructor, so take care with the order
    // when adding an option. The defaults give indenting and pairing, with no kept lines.
    explicit Field(bool indent = true, int keepLine = -1, bool singleSpace = false, bool smart = false,
        bool completion = true)
        : config(keepLine, indent, singleSpace)
    {
        state.setFormatterConfig(&config);
        state.setClock(&clock);
        state.setCheatMonitor(&monitor);
        state.setFocused(true);
        // The two flags are constructor parameters, gone by the time anything is typed, so the
        // callback captures them by value.
        state.setPairingCallback([smart, completion](const QString &typed, std::optional<QChar> next) {
            return punctuationCompletion(typed, next, smart, completion);
        });
        // Stores the value before and after the edit, so a test can check both how many changes
        // were reported and what text each started from.
        state.setOnContentChanged(
            [this](const TextEditingValue &o, const TextEditingValue &n) { changes << qMakePair(o, n); });
        // Keeps the word delta and drops the time; an edit judged implausible shows up as a
        // missing entry.
        state.setOnWriteWords([this](int delta, qint64 ms) { counted << delta; });
    }

    // A negative extent means a plain caret at base. Loading leaves changes and counted empty,
    // which lets tests count from the first real edit.
    void load(const QString &text, int base, int extent = -1)
    {
        state.setValueDirect(TextEditingValue(text, {base, extent < 0 ? base : extent}));
    }
    // Typing: the text at the selection is replaced by what was typed.
    void type(const QString &typed)
    {
        // Uses start and end rather than base and extent, so a backward selection such as {8, 0}
        // is replaced correctly.
        const TextEditingValue v = state.value();
        QString t = v.text;
        t.replace(v.selection.start(), v.selection.end() - v.selection.start(), typed);
        state.updateEditingValue(
            TextEditingValue(t, TextSelection::collapsed(v.selection.start() + int(typed.size()))));
    }
    // With a plain caret this removes one UTF-16 unit, so the caret must be above 0. It would
    // split a character stored as a pair; the test that deletes several units builds its own value
    // for that.
    void backspace()
    {
        const TextEditingValue v = state.value();
        QString t = v.text;
        int at = v.selection.start();
        if (v.selection.isCollapsed())
            t.remove(--at, 1);
        else
            t.remove(at, v.selection.end() - at);
        state.userUpdateTextEditingValue(
            TextEditingValue(t, TextSelection::collapsed(at)), SelectionCause::keyboard, true);
    }
    // Sends the current text with a new caret. The state still holds the old caret at that moment,
    // so it can tell a move to the right from one to the left.
    void moveCaret(int to, SelectionCause cause = SelectionCause::keyboard)
    {
        state.userUpdateTextEditingValue(state.value().withSelection(TextSelection::collapsed(to)), cause);
    }

    // Config, clock and monitor are declared before the state that is given their addresses, so
    // they are destroyed after it.
    SimpleFormatterConfig config;
    FakeClock clock;
    RecordingMonitor monitor;
    EditorEditableTextState state;
    QList<QPair<TextEditingValue, TextEditingValue>> changes;
    QList<int> counted;
};

// One row: the options for Field, the text and caret before, the key, and the text and caret
// after.
struct RuleCase
{
    const char *name;
    bool indent;
    // The rows expect -1 and 0 to give a single line break, while 2 adds two empty lines.
    int keepLine;
    bool singleSpace;
    bool smart;
    bool completion;
    const char *text;
    // Counted after decoding from UTF-8: an indent of two ideographic spaces is 2 here, though it
    // takes six bytes in the literal.
    int caret;
    const char *typed; // "\b" for Backspace
    const char *expected;
    int expectedCaret;
};

class WritingRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(WritingRules, ApplyWhileTyping)
{
    const RuleCase &c = GetParam();
    Field f(c.indent, c.keepLine, c.singleSpace, c.smart, c.completion);
    f.load(QString::fromUtf8(c.text), c.caret);
    // The marker is compared as bytes, since a backspace is an edit of its own and not a character
    // to insert.
    if (QByteArray(c.typed) == "\b")
        f.backspace();
    else
        f.type(QString::fromUtf8(c.typed));
    EXPECT_EQ(f.state.value().text, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(f.state.value().selection, TextSelection::collapsed(c.expectedCaret)) << c.name;
}

// For "enter keeps two lines" the caret goes from 3 over three line breaks and a two-unit indent
// to 8; with -1 it passes one break and the indent, giving 6. Backspace removes an indent as a
// whole at the start of a line, but one space at a time after a style prefix. In "empty indented
// paragraph" the caret at 5 stands after the line break, and the indent before that break goes
// with it, leaving the caret at 2.
INSTANTIATE_TEST_SUITE_P(Table, WritingRules,
    ::testing::Values(
        RuleCase {"first letter gets the indent", true, -1, false, false, true, "", 0, "a", "　　a", 3},
        RuleCase {"enter at the start", true, -1, false, false, true, "abc", 0, "\n", "\n　　abc", 3},
        RuleCase {"indent off", false, -1, false, false, true, "", 0, "a", "a", 1},
        RuleCase {"enter keeps two lines", true, 2, false, false, true, "　　甲乙", 3, "\n",
            "　　甲\n\n\n　　乙", 8},
        RuleCase {"enter with keep-line -1", true, -1, false, false, true, "　　甲乙", 3, "\n",
            "　　甲\n　　乙", 6},
        RuleCase {
            "enter with keep-line 0", true, 0, false, false, true, "　　甲乙", 3, "\n", "　　甲\n　　乙", 6},
        RuleCase {"second space refused", false, -1, true, false, true, "a ", 2, " ", "a ", 2},
        RuleCase {"second space allowed", false, -1, false, false, true, "a ", 2, " ", "a  ", 3},
        RuleCase {
            "backspace takes the whole indent", true, -1, false, false, true, "x\n　　", 4, "\b", "x\n", 2},
        RuleCase {
            "after » only one goes", true, -1, false, false, true, "«粗»　　b‼", 5, "\b", "«粗»　b‼", 4},
        RuleCase {
            "empty indented paragraph", true, -1, false, false, true, "甲\n　　\n乙", 5, "\b", "甲\n乙", 2},
        RuleCase {"opening quote before its closing", false, -1, false, false, true, "a”", 1, "“", "a“”", 2},
        RuleCase {"opening quote elsewhere pairs", false, -1, false, false, true, "a", 1, "“", "a“”", 2},
        RuleCase {"typed closing quote pairs", false, -1, false, false, true, "a", 1, "”", "a“”", 2},
        RuleCase {"pairing off", false, -1, false, false, false, "a", 1, "“", "a“", 2},
        RuleCase {
            "smart colon even with pairing off", false, -1, false, true, false, "a", 1, "：", "a：“”", 3},
        RuleCase {"pair committed at once", false, -1, false, false, true, "a", 1, "“”", "a“”", 3},
        RuleCase {"bracket", false, -1, false, false, true, "a", 1, "【", "a【】", 2}),
    testkit::CaseName());

// The first Enter is spent on leaving the pair and also ends the pair range, which is why the
// second one reaches the text.
TEST(EditPipeline, EnterInsideASmartPairSkipsPastItThenBreaksTheLine)
{
    Field f(false, -1, false, true);
    f.load(QStringLiteral("a"), 1);
    f.type(QStringLiteral("："));
    // The range runs from the colon at 1 to just after the closing quote at 4, with the caret
    // between the quotes at 3.
    ASSERT_EQ(f.state.pairRange(), (TextRange {1, 4}));
    // The proposed value has a line break between the quotes; the state discards it and moves the
    // caret to the end of the range instead.
    f.type(QStringLiteral("\n"));
    EXPECT_EQ(f.state.value().text, QStringLiteral("a：“”"));
    EXPECT_EQ(f.state.value().selection, TextSelection::collapsed(4));
    EXPECT_FALSE(f.state.pairRange().has_value());
    f.type(QStringLiteral("\n"));
    EXPECT_EQ(f.state.value().text, QStringLiteral("a：“”\n"));
}

TEST(EditPipeline, LosingFocusClearsThePairRange)
{
    Field f(false, -1, false, true);
    f.load(QStringLiteral("a"), 1);
    f.type(QStringLiteral("（"));
    // Without this check the last expectation would also pass if no pair had ever been made.
    ASSERT_TRUE(f.state.pairRange().has_value());
    f.state.setFocused(false);
    EXPECT_FALSE(f.state.pairRange().has_value());
}

struct RepairCase
{
    const char *name;
    const char *text;
    int base;
    int extent;
    // Backspace on a selection deletes the selection; on a plain caret it deletes the unit before
    // it.
    const char *typed; // "\b" deletes
    const char *expected;
    int expectedCaret;
};

class MarkupRepair : public ::testing::TestWithParam<RepairCase>
{
};

TEST_P(MarkupRepair, KeepsMarkupBalanced)
{
    const RepairCase &c = GetParam();
    Field f;
    f.state.setFormatterConfig(nullptr); // no writing rules: only the repair is seen
    // Base and extent are both given in each row; equal values make a plain caret.
    f.state.setValueDirect(TextEditingValue(QString::fromUtf8(c.text), {c.base, c.extent}));
    if (QByteArray(c.typed) == "\b")
        f.backspace();
    else
        f.type(QString::fromUtf8(c.typed));
    EXPECT_EQ(f.state.value().text, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(f.state.value().selection, TextSelection::collapsed(c.expectedCaret)) << c.name;
}

// In "head cut" the deletion takes x, the prefix and a, leaving bc with its end mark; the prefix
// is put back and the caret stands after it at 3. In "tail cut" the end mark went with the
// selection, so a new one closes the run and the caret lands after it at 5. Typed text joins the
// run when its head was replaced, but follows the end mark when its tail was. Emptying a run by
// deletion drops its marks, while retyping its whole text keeps them.
INSTANTIATE_TEST_SUITE_P(Table, MarkupRepair,
    ::testing::Values(RepairCase {"end mark deleted", "«粗»abc‼", 7, 7, "\b", "abc", 3},
        RepairCase {"closing » deleted", "«粗»abc‼", 3, 3, "\b", "abc", 0},
        RepairCase {"only character deleted", "x«粗»y‼z", 5, 5, "\b", "xz", 1},
        RepairCase {"head cut keeps the rest styled", "x«粗»abc‼", 0, 5, "\b", "«粗»bc‼", 3},
        RepairCase {"tail cut closes the run", "«粗»abc‼x", 4, 8, "\b", "«粗»a‼", 5},
        RepairCase {"whole text with end mark", "«粗»abc‼x", 3, 7, "\b", "x", 0},
        RepairCase {"typing over the run up to its end mark", "wx«粗»abc‼y", 1, 8, "z", "wzy", 2},
        RepairCase {"typing over a head keeps the typed text", "x«粗»abc‼", 0, 5, "z", "«粗»zbc‼", 4},
        RepairCase {"typing over a tail", "«粗»abc‼x", 4, 8, "z", "«粗»a‼z", 6},
        RepairCase {"cut up to the closing »", "x«粗»ab‼", 0, 3, "\b", "«粗»ab‼", 0},
        RepairCase {"whole visible text deleted drops the run", "a«粗»xy‼b", 4, 6, "\b", "ab", 1},
        RepairCase {"whole visible text retyped keeps the run", "a«粗»xy‼b", 4, 6, "z", "a«粗»z‼b", 5},
        RepairCase {"typing at a caret changes nothing", "«粗»ab‼", 4, 4, "z", "«粗»azb‼", 5}),
    testkit::CaseName());

TEST(EditPipeline, DeletingSeveralUnitsBeforeTheCaretKeepsMarkupBalanced)
{
    // Backspace over a character beyond the basic plane, or over a word, removes several units at once.
    struct Case
    {
        const char *name;
        const char *text;
        int caret;
        // In UTF-16 units, so the emoji counts as 2.
        int count;
        const char *expected;
        int expectedCaret;
    };
    // In "from inside a run past its end" units 5 to 9 go: c, the end mark and xy. The run is
    // closed again after b, and the caret moves from 5 to 6, past the new mark.
    const QList<Case> cases {
        {"a run's only character, a pair", "a«粗»😀‼b", 6, 2, "ab", 1},
        {"a run's text and its end mark", "ab«粗»cd‼", 8, 3, "ab", 2},
        {"from inside a run past its end", "«粗»abc‼xy", 9, 4, "«粗»ab‼", 6},
        {"from before a run into it", "xy«粗»abc‼", 6, 4, "xy«粗»bc‼", 5},
        {"plain text only", "xy«粗»a‼zw", 9, 2, "xy«粗»a‼", 7},
    };
    for (const Case &c : cases) {
        Field f;
        f.state.setFormatterConfig(nullptr);
        f.load(QString::fromUtf8(c.text), c.caret);
        QString t = f.state.value().text;
        t.remove(c.caret - c.count, c.count);
        // The state held a plain caret before this edit, not a selection, so the removed stretch
        // shows only in the difference between the two texts.
        f.state.userUpdateTextEditingValue(
            TextEditingValue(t, TextSelection::collapsed(c.caret - c.count)), SelectionCause::keyboard, true);
        EXPECT_EQ(f.state.value().text, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(f.state.value().selection, TextSelection::collapsed(c.expectedCaret)) << c.name;
    }
}

// The starting caret matters as much as the target, because a keyboard move is carried on in the
// direction it was going.
struct CaretCase
{
    const char *name;
    const char *text;
    int from;
    int to;
    SelectionCause cause;
    int expected;
};

class CaretRules : public ::testing::TestWithParam<CaretCase>
{
};

TEST_P(CaretRules, KeepTheCaretOutOfHiddenMarkup)
{
    const CaretCase &c = GetParam();
    Field f;
    f.load(QString::fromUtf8(c.text), c.from);
    f.moveCaret(c.to, c.cause);
    EXPECT_EQ(f.state.value().selection.base, c.expected) << c.name;
}

// The style prefix covers 1 to 4, so a step right from 1 lands on 4 and a step left from 4 lands
// on 1, while a tap in it goes to 4. A link is passed as one piece: from 1 the caret goes to 7,
// after its end mark, and from 7 back to 1, and a tap inside the name also ends at 7.
INSTANTIATE_TEST_SUITE_P(Table, CaretRules,
    ::testing::Values(CaretCase {"right into the prefix", "a«粗»bc‼d", 1, 2, SelectionCause::keyboard, 4},
        CaretCase {"left into the prefix", "a«粗»bc‼d", 4, 3, SelectionCause::keyboard, 1},
        CaretCase {"tap in the prefix", "a«粗»bc‼d", 0, 2, SelectionCause::tap, 4},
        CaretCase {"inside the text stays", "a«粗»bc‼d", 0, 5, SelectionCause::tap, 5},
        CaretCase {"tap inside a link", "a«角»张三‼d", 0, 4, SelectionCause::tap, 7},
        CaretCase {"left into a link", "a«角»张三‼d", 7, 6, SelectionCause::keyboard, 1},
        CaretCase {"right into a link", "a«角»张三‼d", 1, 2, SelectionCause::keyboard, 7}),
    testkit::CaseName());

// An edge inside the prefix moves outwards: the lower edge goes from 2 to 1, the upper one from 2
// to 4. An edge at 6, just before the end mark, stays.
TEST(EditPipeline, RangeSelectionGrowsOverHiddenMarkup)
{
    Field f;
    f.load(QStringLiteral("a«粗»bc‼d"), 0);
    f.state.setTextSelection({2, 6});
    EXPECT_EQ(f.state.value().selection, (TextSelection {1, 6}));
    f.state.setTextSelection({0, 2});
    EXPECT_EQ(f.state.value().selection, (TextSelection {0, 4}));
    f.state.setTextSelection({6, 2}); // backward keeps its direction
    EXPECT_EQ(f.state.value().selection, (TextSelection {6, 1}));
}

TEST(EditPipeline, CompositionReachesTheChangeCallbackOnceAtCommit)
{
    Field f(false);
    f.load(QStringLiteral("甲"), 1);
    // The third argument is the composing range; while it is set, the letters are provisional and
    // no change is reported.
    f.state.updateEditingValue(TextEditingValue(QStringLiteral("甲n"), TextSelection::collapsed(2), {1, 2}));
    f.clock.ms += 400;
    f.state.updateEditingValue(TextEditingValue(QStringLiteral("甲ni"), TextSelection::collapsed(3), {1, 3}));
    EXPECT_TRUE(f.changes.isEmpty());
    // An empty composing range means commit. The reported change runs from the text before the
    // first letter to the final one, so n and ni never appear in it.
    f.state.updateEditingValue(TextEditingValue(QStringLiteral("甲你"), TextSelection::collapsed(2), {}));
    ASSERT_EQ(f.changes.size(), 1);
    EXPECT_EQ(f.changes[0].first.text, QStringLiteral("甲"));
    EXPECT_EQ(f.changes[0].second.text, QStringLiteral("甲你"));
    // One word for the committed character, not one for each letter typed on the way.
    EXPECT_EQ(f.counted, QList<int> {1});
}

// The selection crosses a run's edge, so repair of the markup and an open composition have to work
// together over several values.
TEST(EditPipeline, CompositionOverARunBoundaryCommitsOnlyTheCommittedText)
{
    struct Case
    {
        const char *text;
        int base;
        int extent;
        const char *expected;
    };
    const QList<Case> cases {
        {"wx«粗»abc‼y", 1, 8, "w你y"}, {"x«粗»abc‼", 0, 5, "«粗»你bc‼"}, {"«粗»abc‼x", 4, 8, "«粗»a‼你"}};
    for (const Case &c : cases) {
        Field f(false);
        f.state.setValueDirect(TextEditingValue(QString::fromUtf8(c.text), {c.base, c.extent}));
        // The input method replaces the selection with its first letter, then grows it and commits.
        for (const QString &preedit : {QStringLiteral("n"), QStringLiteral("ni")}) {
            // Read again on each pass, because the state decides where the composing range lies
            // after a repair. The first pass replaces the selection, the second the range left by
            // the first.
            const TextEditingValue v = f.state.value();
            const int from = v.hasComposing() ? v.composing.start : v.selection.start();
            const int to = v.hasComposing() ? v.composing.end : v.selection.end();
            QString t = v.text;
            t.replace(from, to - from, preedit);
            const int end = from + int(preedit.size());
            f.state.updateEditingValue(TextEditingValue(t, TextSelection::collapsed(end), {from, end}));
        }
        const TextEditingValue v = f.state.value();
        ASSERT_TRUE(v.hasComposing()) << c.text;
        QString t = v.text;
        t.replace(v.composing.start, v.composing.length(), QStringLiteral("你"));
        // No composing range is passed, which commits; the committed character is one unit, hence
        // the caret at start + 1.
        f.state.updateEditingValue(TextEditingValue(t, TextSelection::collapsed(v.composing.start + 1)));
        EXPECT_EQ(f.state.value().text, QString::fromUtf8(c.expected)) << c.text;
        // Three values went in, but the composition counts as one edit.
        ASSERT_EQ(f.changes.size(), 1) << c.text;
        EXPECT_EQ(f.changes[0].first.text, QString::fromUtf8(c.text)) << "one change from the text before";
    }
}

TEST(EditPipeline, PasteRunsNoRulesAndCountsNoWords)
{
    // Indenting is on, yet the pasted text stays without an indent, whereas a typed first letter
    // gets one in the rules table.
    Field f(true);
    f.load(QString(), 0);
    f.state.userUpdateTextEditingValue(
        TextEditingValue(QStringLiteral("abc"), TextSelection::collapsed(3)), SelectionCause::toolbar, false);
    EXPECT_EQ(f.state.value().text, QStringLiteral("abc"));
    EXPECT_TRUE(f.counted.isEmpty());
    // Skipping the rules and the count does not skip the change callback.
    EXPECT_EQ(f.changes.size(), 1);
}

struct LimitCase
{
    const char *name;
    const char *text;
    int base;
    int extent;
    const char *replacement; // what the edit puts in place of the selection
    const char *expected;
    int expectedCaret;
};

class LengthLimit : public ::testing::TestWithParam<LimitCase>
{
};

// The limit keeps a chapter from growing past it; it never cuts text the author already has.
TEST_P(LengthLimit, RefusesOnlyGrowthAndKeepsTheTail)
{
    const LimitCase &c = GetParam();
    Field f(false);
    f.state.setMaxLength(10);
    // Loading directly is not subject to the limit, which is how the twelve-unit rows get text
    // longer than 10.
    f.state.setValueDirect(TextEditingValue(QString::fromUtf8(c.text), {c.base, c.extent}));
    const TextEditingValue v = f.state.value();
    QString t = v.text;
    const QString replacement = QString::fromUtf8(c.replacement);
    // One row selects backward from 12 to 11, so the edit must be built from start and end.
    t.replace(v.selection.start(), v.selection.end() - v.selection.start(), replacement);
    f.state.userUpdateTextEditingValue(
        TextEditingValue(t, TextSelection::collapsed(v.selection.start() + int(replacement.size()))),
        SelectionCause::toolbar);
    EXPECT_EQ(f.state.value().text, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(f.state.value().selection, TextSelection::collapsed(c.expectedCaret)) << c.name;
}

// Room is what the limit leaves once the selection is gone: 8 units leave 2, so XYZW becomes XY
// and the caret goes from 4 to 6. With 9 units one is free, and the emoji needs two, so it is left
// out whole, not cut in half. Text of 12 may shrink to 11 although that is still over the limit.
INSTANTIATE_TEST_SUITE_P(Table, LengthLimit,
    ::testing::Values(LimitCase {"full text refuses a character", "abcdefghij", 5, 5, "x", "abcdefghij", 5},
        LimitCase {"paste is shortened, not the tail", "abcdefgh", 4, 4, "XYZW", "abcdXYefgh", 6},
        LimitCase {"replacing a selection", "abcdefghij", 2, 4, "XYZ", "abXYefghij", 4},
        LimitCase {"a pair that does not fit is left out", "abcdefghi", 4, 4, "😀", "abcdefghi", 4},
        LimitCase {"over-long text may shrink", "abcdefghijkl", 12, 11, "", "abcdefghijk", 11},
        LimitCase {"over-long text loses only the selection", "abcdefghijkl", 2, 4, "", "abefghijkl", 2},
        LimitCase {"over-long text refuses growth", "abcdefghijkl", 2, 2, "XYZ", "abcdefghijkl", 2}),
    testkit::CaseName());

TEST(LengthLimit, AChangeAtManyPlacesThatDoesNotFitIsRefused)
{
    // As a replace-all sets it: no caret, replacements spread over the text.
    Field f(false);
    f.state.setMaxLength(10);
    f.load(QStringLiteral("a-b-a-b-a"), 0);
    // The new text has 12 units against a limit of 10. The growth is spread over three places, so
    // there is no single insertion to shorten and the old text stays.
    f.state.setTextEditingValue(TextEditingValue(QStringLiteral("aa-b-aa-b-aa")));
    EXPECT_EQ(f.state.value().text, QStringLiteral("a-b-a-b-a"));
    EXPECT_TRUE(f.changes.isEmpty());
}

TEST(Plausibility, ManyCharactersOutsideACompositionAreNotCounted)
{
    Field f(false);
    f.load(QString(), 0);
    // All 31 units arrive in one value with no composing range, which is what makes them
    // implausible; the same number is accepted from a composition below.
    f.type(QString(31, QLatin1Char('x')));
    EXPECT_TRUE(f.counted.isEmpty());
    ASSERT_EQ(f.monitor.lines.size(), 1);
    EXPECT_EQ(f.monitor.lines[0], QStringLiteral("WriteCheatMonitor onInputTooMany word:31"));
    EXPECT_EQ(f.changes.size(), 1) << "the text still changes";

    f.clock.ms += 10'000;
    const int at = f.state.value().selection.base;
    QString composed = f.state.value().text + QString(31, QLatin1Char('y'));
    f.state.updateEditingValue(TextEditingValue(composed, TextSelection::collapsed(at + 31), {at, at + 31}));
    // Ten seconds allow ceil(10000 / 200) = 50 words, so the 31 are not refused for speed either.
    f.clock.ms += 10'000;
    // The text is the same as in the previous value; ending the composition is what gets it
    // counted.
    f.state.updateEditingValue(TextEditingValue(composed, TextSelection::collapsed(at + 31), {}));
    EXPECT_EQ(f.counted, QList<int> {31});
}

TEST(Plausibility, FastBurstsAreNotCountedAndAPauseResets)
{
    Field f(false);
    f.load(QString(), 0);
    for (int i = 0; i < 11; ++i) {
        f.clock.ms += 300;
        f.type(QStringLiteral("字"));
    }
    // The first edit has no quick one before it, so eleven edits make a burst of 10, and all of
    // them are still counted.
    EXPECT_EQ(f.state.inputBurst(), 10);
    EXPECT_EQ(f.counted.size(), 11);
    f.clock.ms += 300;
    f.type(QStringLiteral("字"));
    // The twelfth quick edit is the first to be left out of the count, and it logs its interval.
    EXPECT_EQ(f.counted.size(), 11);
    EXPECT_EQ(f.monitor.lines.value(0), QStringLiteral("WriteCheatMonitor onInputFrequency interval:300"));
    // A gap of 600 ms ends the burst, so this character is counted again and the burst returns to
    // 0.
    f.clock.ms += 600;
    f.type(QStringLiteral("字"));
    EXPECT_EQ(f.state.inputBurst(), 0);
    EXPECT_EQ(f.counted.size(), 12);
}

TEST(Plausibility, WritingFasterThanPossibleIsLogged)
{
    Field f(false);
    f.load(QString(), 0);
    f.clock.ms += 1000;
    // This edit is counted and sets the moment from which the next one's duration of 600 is
    // measured.
    f.type(QStringLiteral("一"));
    f.clock.ms += 600; // ceil(600 / 200) = 3 < 8
    f.type(QStringLiteral("二三四五六七八九"));
    // The eight characters are missing from the count; the single entry comes from the first edit.
    EXPECT_EQ(f.counted, QList<int> {1});
    EXPECT_EQ(
        f.monitor.lines.value(0), QStringLiteral("WriteCheatMonitor onWriteFaster word:8 duration:600"));
}

TEST(HighlightUpkeep, RangesShiftOrDropWithEdits)
{
    Field f(false);
    f.load(QStringLiteral("abcdefgh"), 0);
    // Builds a separate shared object for each range. The end is exclusive, and the word given is
    // the text found at that place.
    auto range = [](int s, int e, const char *w) {
        auto m = std::make_shared<MagicText>();
        m->start = s;
        m->end = e;
        m->word = QString::fromUtf8(w);
        return m;
    };
    f.state.setMagics({range(0, 2, "ab"), range(3, 5, "de"), range(6, 8, "gh")}, false);
    f.moveCaret(4, SelectionCause::tap);
    // The text becomes abcdXYefgh, so gh moves from 6 to 8 while ab, before the edit, stays at 0.
    f.type(QStringLiteral("XY")); // inside "de": it goes, later ranges move by 2
    ASSERT_EQ(f.state.magics().size(), 2);
    EXPECT_EQ(f.state.magics()[0]->start, 0);
    EXPECT_EQ(f.state.magics()[1]->start, 8);
    EXPECT_EQ(f.state.magics()[1]->end, 10);
    // Typing over 0 to 8 removes ab with its range and leaves Zgh, where the last range has to
    // start at 1.
    f.state.setTextSelection({8, 0}); // backward selection over everything before "gh"
    f.type(QStringLiteral("Z"));
    ASSERT_EQ(f.state.magics().size(), 1);
    EXPECT_EQ(f.state.value().text.mid(f.state.magics()[0]->start, 2), QStringLiteral("gh"));
}

} // namespace
