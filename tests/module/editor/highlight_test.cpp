/*
 * Checks how EditorEditableTextState keeps highlighted ranges over text with inline markup, and
 * which display runs it builds from focus and composition. Ranges go in through setMagics and are
 * read back from magics() in stored offsets, which count the markup characters; the one-argument
 * calls pass clean offsets, which do not. A table fixes expected conversions, and a slower
 * reference conversion is compared with the state on random texts. The remaining tests move the
 * caret and the focus on a fresh state, setting the text before the ranges that refer to it.
 */
#include "module/editor/editor_editable_text_state.h"
#include "printers.h"
#include "testkit/case_name.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Builds the range [s, e) with its word. With mustSameWord set, a range whose word differs from
// the text is passed over when visiting. The two colours are not compared by the tests here.
MagicPtr range(int s, int e, const QString &word, bool mustSameWord = false)
{
    auto m = std::make_shared<MagicText>();
    m->start = s;
    m->end = e;
    m->word = word;
    m->mustSameWord = mustSameWord;
    m->style.background = Qt::yellow;
    m->focusStyle.background = Qt::red;
    return m;
}

QList<QPair<int, int>> offsets(const QList<MagicPtr> &magics)
{
    QList<QPair<int, int>> out;
    for (const MagicPtr &m : magics)
        out << qMakePair(m->start, m->end);
    return out;
}

// One row of the conversion table. In "ab«粗»cd‼ef" the clean text is "abcdef"; the opener takes 3
// characters and the closing mark 1, so clean [4, 6), the "ef", is stored as [8, 10).
struct AdjustCase
{
    const char *name;
    const char *text;
    int start; // clean-text offsets
    int end;
    std::optional<QPair<int, int>> stored; // none: dropped
    // Set when the range is a whole link name: it spans the run with its marks, [1, 7) in
    // "x«角»张三‼", while stored covers just the name, [4, 6).
    std::optional<QPair<int, int>> relocated;
};

class CleanToStored : public ::testing::TestWithParam<AdjustCase>
{
};

TEST_P(CleanToStored, ConvertsOrDrops)
{
    const AdjustCase &c = GetParam();
    EditorEditableTextState state;
    const QString text = QString::fromUtf8(c.text);
    state.setValueDirect(TextEditingValue(text, TextSelection::collapsed(0)));
    const QString clean = editorCleanContent(text);
    // The word is cut from the clean text, so comparing it later with the stored text proves that
    // the shifted offsets still cover the same characters.
    state.setMagics({range(c.start, c.end, clean.mid(c.start, c.end - c.start))});
    if (!c.stored) {
        EXPECT_TRUE(state.magics().isEmpty()) << c.name;
        return;
    }
    ASSERT_EQ(state.magics().size(), 1) << c.name;
    const MagicText &m = *state.magics()[0];
    EXPECT_EQ(qMakePair(m.start, m.end), *c.stored) << c.name;
    EXPECT_EQ(text.mid(m.start, m.end - m.start), m.word) << c.name;
    if (c.relocated) {
        ASSERT_TRUE(m.relocatedStart.has_value()) << c.name;
        EXPECT_EQ(qMakePair(*m.relocatedStart, *m.relocatedEnd), *c.relocated) << c.name;
    } else {
        EXPECT_FALSE(m.relocatedStart.has_value()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CleanToStored,
    ::testing::Values(AdjustCase {"plain before any run", "ab«粗»cd‼ef", 0, 2, QPair<int, int> {0, 2}, {}},
        AdjustCase {"inside a run", "ab«粗»cde‼f", 3, 4, QPair<int, int> {6, 7}, {}},
        AdjustCase {"after a run", "ab«粗»cd‼ef", 4, 6, QPair<int, int> {8, 10}, {}},
        AdjustCase {"exactly a styled run's content", "ab«粗»cd‼ef", 2, 4, QPair<int, int> {5, 7}, {}},
        AdjustCase {"a whole link name", "x«角»张三‼", 1, 3, QPair<int, int> {4, 6}, QPair<int, int> {1, 7}},
        AdjustCase {"part of a link name", "x«角»张三‼", 1, 2, std::nullopt, {}},
        AdjustCase {"across a run's start", "ab«粗»cd‼ef", 1, 3, std::nullopt, {}},
        AdjustCase {"across a run's end", "ab«粗»cd‼ef", 3, 5, std::nullopt, {}},
        AdjustCase {"after two runs", "«粗»a‼«斜»b‼c", 2, 3, QPair<int, int> {10, 11}, {}}),
    testkit::CaseName());

// The conversion as first written: every run against every range, one run after the other.
QList<std::tuple<int, int, int, int>> convertRunByRun(const QString &text, QList<QPair<int, int>> ranges)
{
    // Entries begin as clean offsets and move toward stored ones as the runs are taken in text
    // order: after each run they also count that run's markup, as the start of the next run does.
    QList<std::tuple<int, int, int, int>> kept; // start, end, relocated start, relocated end (-1: none)
    for (const auto &[s, e] : ranges)
        kept.append({s, e, -1, -1});
    for (const SpanItem &run : EditorMarkup::parseSpans(text)) {
        if (!run.isRun())
            continue;
        const int B = run.start;
        const int F = run.end;
        // Length of the opener: the rule and its two brackets. The content of the run is [B + e, F
        // - 1), with the closing mark at F - 1.
        const int e = run.ruleLength() + 2;
        QList<std::tuple<int, int, int, int>> next;
        for (auto [start, end, rs, re] : kept) {
            // This match must come before the general shift, which drops whatever falls inside an
            // Action run. For "x«角»张三‼", B is 1, F is 7 and e is 3: clean [1, 3) ends at 3 + 3 = 6
            // = F - 1, so it becomes [4, 6) with [1, 7) beside it.
            if (start == B && end + e == F - 1 && run.kind == SpanItem::Action) {
                next.append({start + e, end + e, B, F});
                continue;
            }
            // The shift past the opener comes before the comparison with F, because F counts the
            // opener. With B = 2, F = 8 and e = 3, clean [4, 6) becomes [7, 9); 7 is F - 1, so one
            // more step over the closing mark gives [8, 10).
            if (start >= B) {
                start += e;
                end += e;
                if (start >= F - 1) {
                    start += 1;
                    end += 1;
                } else if (end > F - 1 || run.kind == SpanItem::Action) {
                    continue;
                }
            } else if (end > B) {
                // The range begins before the run and reaches into it. One that ends exactly at B
                // is kept and needs no shift.
                continue;
            }
            next.append({start, end, rs, re});
        }
        kept = next;
    }
    return kept;
}

// The one ordered walk over ranges and runs converts as the run-by-run conversion did.
TEST(Highlights, CleanOffsetsConvertInOneWalkAsRunByRun)
{
    QRandomGenerator rng(5);
    static const QStringList pieces {QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("«粗»乙丙‼"),
        QStringLiteral("«角»张三‼"), QStringLiteral("«斜 绿»丁‼"), QStringLiteral("\n")};
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = int(rng.bounded(1, 12)); i > 0; --i)
            text += pieces[int(rng.bounded(pieces.size()))];
        const QString clean = editorCleanContent(text);
        QList<QPair<int, int>> ranges;
        // Ranges come out sorted and disjoint, since each search starts at the previous end: a gap
        // of 0 to 2, then a length of 1 to 3. So no word is empty, which setMagics refuses, and no
        // range is lost to an overlap.
        for (int at = 0; at < clean.size();) {
            const int s = at + int(rng.bounded(3));
            const int e = s + int(rng.bounded(1, 4));
            if (e > clean.size())
                break;
            ranges << qMakePair(s, e);
            at = e;
        }
        EditorEditableTextState state;
        state.setValueDirect(TextEditingValue(text, TextSelection::collapsed(0)));
        QList<MagicPtr> magics;
        for (const auto &[s, e] : ranges)
            magics << range(s, e, clean.mid(s, e - s));
        state.setMagics(magics);
        QList<std::tuple<int, int, int, int>> got;
        for (const MagicPtr &m : state.magics())
            got.append({m->start, m->end, m->relocatedStart.value_or(-1), m->relocatedEnd.value_or(-1)});
        ASSERT_EQ(got, convertRunByRun(text, ranges)) << text.toStdString();
    }
}

TEST(Highlights, EmptyWordFailsAndOverlapsAreDropped)
{
    EditorEditableTextState state;
    state.setValueDirect(TextEditingValue(QStringLiteral("abcdefgh"), TextSelection::collapsed(0)));
    state.setMagics({range(0, 2, QStringLiteral("ab"))}, false);
    try {
        state.setMagics({range(0, 1, QString())}, false);
        FAIL() << "an empty word must fail";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("关键字不能为空"));
    }
    EXPECT_EQ(state.magics().size(), 1) << "the ranges stay as they were";
    // [2, 4) starts before [0, 3) ends, so the later of the two goes; [5, 6) meets neither and
    // stays.
    state.setMagics({range(0, 3, QStringLiteral("abc")), range(2, 4, QStringLiteral("cd")),
                        range(5, 6, QStringLiteral("f"))},
        false);
    EXPECT_EQ(offsets(state.magics()), (QList<QPair<int, int>> {{0, 3}, {5, 6}}));
}

TEST(Highlights, AdjacentRangesTheEarlierKeepsTheFocus)
{
    EditorEditableTextState state;
    state.setValueDirect(TextEditingValue(QStringLiteral("0123456789"), TextSelection::collapsed(5)));
    const MagicPtr first = range(0, 5, QStringLiteral("01234"));
    const MagicPtr second = range(5, 10, QStringLiteral("56789"));
    state.setMagics({first, second}, false);
    EXPECT_EQ(state.focusedMagic(), first);
    state.setTextSelection(TextSelection::collapsed(6));
    EXPECT_EQ(state.focusedMagic(), second);
    // Coming back from the second range must not leave the focus there: the order of the ranges
    // decides, not which one had the focus last.
    state.setTextSelection(TextSelection::collapsed(5));
    EXPECT_EQ(state.focusedMagic(), first) << "at a shared boundary the earlier range wins";
    EXPECT_EQ(state.getFocusMagicIndex(), 0);
    state.setTextSelection(TextSelection::collapsed(8));
    state.clearMagic();
    EXPECT_EQ(state.getFocusMagicIndex(), std::nullopt);
}

TEST(Highlights, VisitingWrapsAroundAndSkipsStaleRanges)
{
    EditorEditableTextState state;
    state.setValueDirect(TextEditingValue(QStringLiteral("ab ab ab"), TextSelection::collapsed(0)));
    state.setMagics({range(0, 2, QStringLiteral("ab"), true), range(3, 5, QStringLiteral("ab"), true),
                        range(6, 8, QStringLiteral("xx"), true)},
        false);
    state.visitNextMagic();
    EXPECT_EQ(state.value().selection.extent, 2);
    state.visitNextMagic();
    EXPECT_EQ(state.value().selection.extent, 5);
    state.visitNextMagic(); // the third no longer reads its word: wrap to the first
    EXPECT_EQ(state.value().selection.extent, 2);
    state.visitPreviousMagic(); // from the end of the first: wrap to the last drawn
    EXPECT_EQ(state.value().selection.extent, 5);
    // The argument is a text offset, not an index into the list: 4 lies in [3, 5), and the caret
    // goes to the end of that range.
    state.visitMagic(4); // inside the second
    EXPECT_EQ(state.value().selection.extent, 5);
}

TEST(Highlights, FocusListenerIsCalledOnALaterTurn)
{
    EditorEditableTextState state;
    state.setValueDirect(TextEditingValue(QStringLiteral("ab ab"), TextSelection::collapsed(0)));
    QList<MagicPtr> heard;
    state.setOnMagicFocus([&](const MagicPtr &m) { heard << m; });
    EXPECT_EQ(heard.size(), 1) << "called at once with the current focus";
    // The caret at 0 touches the first range, so the focus changes here, but the listener hears of
    // it only from the event loop.
    state.setMagics({range(0, 2, QStringLiteral("ab")), range(3, 5, QStringLiteral("ab"))}, false);
    EXPECT_EQ(heard.size(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[1], state.magics()[0]);
}

TEST(FocusMode, ParagraphModeLightsTheCaretsParagraph)
{
    EditorEditableTextState state;
    state.setFocusing(1);
    state.setFocused(true);
    state.setValueDirect(
        TextEditingValue(QStringLiteral("第一段\n第二段\n第三段"), TextSelection::collapsed(0)));
    state.setValueDirect(state.value().withSelection(TextSelection::collapsed(5)));
    auto dimmed = [&] {
        QList<QPair<int, int>> out;
        for (const DisplayRun &r : state.buildDisplayRuns())
            if (r.format.hasHighlight && r.format.highlight.textOpacity < 1.0)
                out << qMakePair(r.start, r.end);
        return out;
    };
    // The paragraphs are [0, 3), [4, 7) and [8, 11), with line breaks at 3 and 7. A caret at 5
    // lights only [4, 7); the break that ends the paragraph is dimmed with the text after it.
    EXPECT_EQ(dimmed(), (QList<QPair<int, int>> {{0, 4}, {7, 11}}));
    state.setValueDirect(state.value().withSelection(TextSelection::collapsed(9)));
    EXPECT_EQ(dimmed(), (QList<QPair<int, int>> {{0, 8}}));
    state.setFocused(false);
    EXPECT_EQ(dimmed(), (QList<QPair<int, int>> {{0, 11}})) << "without focus everything is dimmed";
    state.setFocused(true);
    state.setOnMagicFocus([](const MagicPtr &) {});
    EXPECT_TRUE(dimmed().isEmpty()) << "a focus listener suspends focus mode";
}

TEST(DisplayRuns, CompositionIsUnderlinedInsideRuns)
{
    EditorEditableTextState state;
    // The opener is [1, 4), followed by b at 4, c at 5 and d at 6. The composition {5, 6} covers c
    // alone, which must become a run of its own within the bold content.
    state.setValueDirect(TextEditingValue(QStringLiteral("a«粗»bcd‼"), TextSelection::collapsed(6), {5, 6}));
    bool sawComposingBold = false;
    for (const DisplayRun &r : state.buildDisplayRuns()) {
        if (r.format.composing) {
            EXPECT_EQ(qMakePair(r.start, r.end), qMakePair(5, 6));
            // Stays false when no composing run turns up, so the last check catches a missing
            // underline as well as a lost bold.
            sawComposingBold = r.format.bold;
        }
        if (r.start == 1) {
            EXPECT_TRUE(r.format.hidden);
        }
    }
    EXPECT_TRUE(sawComposingBold);
}

} // namespace
