/*
 * Exercises two find-and-replace paths over marked-up text. The listener tests put a search object
 * behind a content changer bound to one input field, then read the field's source, caret,
 * highlights and history. The panel tests drive a replace panel with its own field and read what
 * it reports to a recording host. Both report through the event loop, so a test has to let events
 * run after each action before it looks at the result. Offsets are counted in the stored text,
 * markup characters included, with the end exclusive.
 */
#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/replace_text_state.h"
#include "module/editor/search.h"
#include "printers.h"
#include "testkit/case_name.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs several passes because a handler run in one pass may queue work that is only delivered in a
// later one, such as the zero timer in Host. Five is a fixed bound; nothing checks that the queue
// is empty afterwards.
void settleSearch()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Keeps each report as four integers, with the flags as 0 or 1, so that a whole report compares in
// one line. {0, 1, 1, 3} reads: no previous match, a next one, standing on the first of three.
// Positions count from 1.
struct RecordingView : SearchView
{
    void onSearchInfo(bool p, bool n, int position, int count) override
    {
        infos << QList<int> {p, n, position, count};
    }
    QList<QList<int>> infos;
};

// One active field behind a changer, as the editor controller wires it.
struct Host : ContentHost
{
    // The callbacks are built while area is being initialised, before changer exists. That works
    // because the lambda stores only the host's address; it must not run until the constructor has
    // finished.
    Host()
        : area(false, callbacks())
    {
        changer.onBind(this);
    }

    InputAreaCore::Callbacks callbacks()
    {
        InputAreaCore::Callbacks cb;
        cb.contentChange
            = [this](const TextEditingValue &o, const TextEditingValue &n, int, ContentChangeCause c) {
                  // The change is passed on in a later event loop pass, not inside the edit that
                  // caused it. Both values are captured by copy because the references are gone by
                  // then, and with changer as the context object a pending call is dropped if
                  // changer is destroyed first.
                  QTimer::singleShot(0, &changer, [this, o, n, c] { changer.onContentChange(o, n, c); });
              };
        return cb;
    }
    // Gives the changer the field's own text state, which is also where the tests read the
    // highlights. It remains owned by area.
    EditorEditableTextState *magicController() override { return area.content(); }

    InputAreaCore area;
    EditorContentChanger changer;
};

TEST(SearchListener, FindsInCleanTextAndMarksStoredOffsets)
{
    Host host;
    // Offsets in this text: « 0, 粗 1, » 2, 的 3, 的 4, ‼ 5, x 6, 的 7. The three matches therefore
    // start at 3, 4 and 7, and visiting the first one puts the caret at its end, 4.
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("«粗»的的‼x的"), 0, true, false);
    auto search = std::make_shared<Search>();
    RecordingView view;
    host.changer.addListener(search);
    settleSearch();
    search->setSearchView(&view);
    search->search(QStringLiteral("的"));
    settleSearch();
    QList<QPair<int, int>> ranges;
    for (const MagicPtr &m : host.area.content()->magics())
        ranges << qMakePair(m->start, m->end);
    EXPECT_EQ(ranges, (QList<QPair<int, int>> {{3, 4}, {4, 5}, {7, 8}}));
    EXPECT_EQ(host.area.getInputCursor(), 4) << "the first match is visited";
    EXPECT_EQ(view.infos.last(), (QList<int> {0, 1, 1, 3}));

    // Two moves lead from match 1 to match 3, where the flags flip: there is a previous match but
    // no next one. The move after that shows that the missing next flag does not stop the wrap.
    search->searchMoveNext();
    search->searchMoveNext();
    settleSearch();
    EXPECT_EQ(view.infos.last(), (QList<int> {1, 0, 3, 3}));
    search->searchMoveNext(); // wraps to the first
    settleSearch();
    EXPECT_EQ(view.infos.last(), (QList<int> {0, 1, 1, 3}));
}

// A single replacement acts on the visited match and moves on, while the second argument set to
// true replaces all that remain. The two modes are run in sequence so that the undo at the end has
// an earlier replacement it must leave alone.
TEST(SearchListener, ReplaceOneThenAllEachUndoneInOneStep)
{
    Host host;
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("«粗»的的‼x的"), 0, true, false);
    auto search = std::make_shared<Search>();
    host.changer.addListener(search);
    settleSearch();
    search->search(QStringLiteral("的"));
    settleSearch();
    // The visited match at 3 to 4 becomes 得, of the same length, so the next match stays at 4 to 5
    // and the caret goes to its end, 5.
    search->replace(QStringLiteral("得"));
    settleSearch();
    EXPECT_EQ(host.area.getSourceContent(), QStringLiteral("«粗»得的‼x的"));
    EXPECT_EQ(host.area.getInputCursor(), 5) << "the next match is visited after the replacement";
    EXPECT_EQ(host.area.content()->magics().size(), 2);

    search->replace(QStringLiteral("地"), true);
    settleSearch();
    EXPECT_EQ(host.area.getSourceContent(), QStringLiteral("«粗»得地‼x地"));
    EXPECT_TRUE(host.area.content()->magics().isEmpty());
    // One undo brings back both occurrences changed by the replace-all and keeps the 得 from the
    // single replacement before it.
    EXPECT_TRUE(host.area.historyUndo());
    EXPECT_EQ(host.area.getSourceContent(), QStringLiteral("«粗»得的‼x的"));
}

// A replace-all that leaves no match must not leave the field without a caret: the next keystroke
// would land at the start of the chapter.
TEST(SearchListener, ReplaceAllLeavesTheCaretAfterTheLastReplacement)
{
    Host host;
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("a的b的c"), 0, true, false);
    auto search = std::make_shared<Search>();
    host.changer.addListener(search);
    settleSearch();
    search->search(QStringLiteral("的"));
    settleSearch();
    // Each one-character match grows to two, giving a 0, 地地 1 to 3, b 3, 地地 4 to 6, c 6. The last
    // replacement ends at 6, which is where the caret is expected although no match is left to
    // visit.
    search->replace(QStringLiteral("地地"), true);
    settleSearch();
    ASSERT_EQ(host.area.getSourceContent(), QStringLiteral("a地地b地地c"));
    EXPECT_TRUE(host.area.content()->magics().isEmpty());
    EXPECT_EQ(host.area.getSelection(), (QList<int> {6, 6}));
    // Stands in for the next keystroke: x goes in at the caret, 6, and the caret moves to 7.
    host.area.content()->updateEditingValue(
        TextEditingValue(QStringLiteral("a地地b地地xc"), TextSelection::collapsed(7)));
    EXPECT_EQ(host.area.getSourceContent(), QStringLiteral("a地地b地地xc"));

    // Undo back to before the replace-all and redo it: the redone value has a caret again.
    EXPECT_TRUE(host.area.historyUndo());
    // Undoes until the original text is back or the history runs out, so the test does not depend
    // on how many steps the edits were stored in. The assertion after the loop tells the two
    // endings apart.
    while (host.area.getSourceContent() != QStringLiteral("a的b的c") && host.area.historyUndo()) { }
    ASSERT_EQ(host.area.getSourceContent(), QStringLiteral("a的b的c"));
    // Goes forward the same way and stops at the replace-all, before the typed x would be redone.
    while (host.area.getSourceContent() != QStringLiteral("a地地b地地c") && host.area.historyRedo()) { }
    ASSERT_EQ(host.area.getSourceContent(), QStringLiteral("a地地b地地c"));
    settleSearch();
    EXPECT_EQ(host.area.getSelection(), (QList<int> {6, 6}));
}

TEST(SearchListener, ReplaceAllThatLeavesMatchesStillVisitsTheFirst)
{
    Host host;
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("a的b的c"), 0, true, false);
    auto search = std::make_shared<Search>();
    host.changer.addListener(search);
    settleSearch();
    search->search(QStringLiteral("的"));
    settleSearch();
    // The replacement contains the keyword, so the new text has four matches. The caret belongs at
    // the end of the first, 1 to 2, and not after the last replacement as it does when no match
    // remains.
    search->replace(QStringLiteral("的的"), true);
    settleSearch();
    ASSERT_EQ(host.area.getSourceContent(), QStringLiteral("a的的b的的c"));
    EXPECT_EQ(host.area.getSelection(), (QList<int> {2, 2}));
}

// Checks what becomes of the markup when a match is all the text a run has. With a styled run the
// new text stays inside the run; with a link, or when the new text is empty, the markup goes away
// with the old text.
TEST(SearchListener, ReplacingKeepsRunsWhole)
{
    struct Case
    {
        const char *name;
        const char *content;
        const char *keyword;
        const char *replacement;
        bool all;
        const char *expected;
    };
    // In the first row 的 sits between » and ‼ and only it changes, giving a«粗»得‼b. In the third
    // the link marks disappear too, leaving a得b. In the last row both runs end up empty, the
    // second after losing two matches, and only b remains.
    const QList<Case> cases {
        {"one match that is a run's whole text", "a«粗»的‼b", "的", "得", false, "a«粗»得‼b"},
        {"all matches, one a run's whole text", "的«粗»的‼b的", "的", "得", true, "得«粗»得‼b得"},
        {"a link's whole name", "a«角»的‼b", "的", "得", false, "a得b"},
        {"a run's whole text removed", "a«粗»的‼b", "的", "", false, "ab"},
        {"all removed", "的«粗»的‼«斜»的的‼b", "的", "", true, "b"},
    };
    for (const Case &c : cases) {
        // A new field for each row keeps matches, caret and undo history from carrying over to the
        // next.
        Host host;
        host.area.setupContent(QStringLiteral("t"), QString::fromUtf8(c.content), 0, true, false);
        auto search = std::make_shared<Search>();
        host.changer.addListener(search);
        settleSearch();
        search->search(QString::fromUtf8(c.keyword));
        settleSearch();
        search->replace(QString::fromUtf8(c.replacement), c.all);
        settleSearch();
        EXPECT_EQ(host.area.getSourceContent(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(SearchListener, RaisesWhenNotTheFocusedListenerAndClearsOnRemoval)
{
    Host host;
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("abcabc"), 0, true, false);
    auto search = std::make_shared<Search>();
    // The search object has not been added to a changer yet, so it has no field to search and must
    // raise instead of silently finding nothing.
    EXPECT_THROW(search->search(QStringLiteral("a")), AppException);
    host.changer.addListener(search);
    settleSearch();
    search->search(QStringLiteral("b"));
    settleSearch();
    EXPECT_EQ(host.area.content()->magics().size(), 2);
    // A second, separate object still compares equal to the first, so the exclusive list stays at
    // one entry.
    auto other = std::make_shared<Search>();
    host.changer.addListener(other); // equal listener: not added again
    settleSearch();
    EXPECT_EQ(host.changer.exclusive().size(), 1);
    // Taking the listener away must also remove its two highlights, or they would stay in the
    // field with nothing left to clear them.
    host.changer.delListener(search);
    settleSearch();
    EXPECT_TRUE(host.area.content()->magics().isEmpty());
}

// Stores each report as seven integers in parameter order, which the tests also index directly:
// [2] is the position counted from 1, and [4] tells whether an undo is possible. Content changes
// are kept apart, so an empty contents list means that no change was reported.
struct RecordingHost : ReplaceTextHost
{
    void onSearchInfo(bool hasPrev, bool hasNext, int index, int count, bool canUndo, bool canReplace,
        bool canReplaceAll) override
    {
        infos << QList<int> {hasPrev, hasNext, index, count, canUndo, canReplace, canReplaceAll};
    }
    void onContentChange(const QString &content) override { contents << content; }
    QList<QList<int>> infos;
    QStringList contents;
};

// Block pointers would compare by address, so they are reduced to start and end pairs that can be
// checked against literals.
QList<QPair<int, int>> blockRanges(const QList<TextBlockPtr> &blocks)
{
    QList<QPair<int, int>> out;
    for (const TextBlockPtr &b : blocks)
        out << qMakePair(b->start, b->end);
    return out;
}

struct FindCase
{
    const char *name;
    const char *content;
    const char *text;
    QList<QPair<int, int>> expected;
};

class ReplacePanelFind : public ::testing::TestWithParam<FindCase>
{
};

// Calls the matching function directly, with no host and without attaching the panel, so the
// ranges are the raw hits before the panel narrows them to shown text.
TEST_P(ReplacePanelFind, LiteralCaseSensitiveNonOverlapping)
{
    const FindCase &c = GetParam();
    ReplaceTextState panel(QString::fromUtf8(c.content), nullptr);
    EXPECT_EQ(blockRanges(panel.find(QString::fromUtf8(c.text), QString::fromUtf8(c.content))), c.expected);
}

// In aaaa the scan for aa resumes at 2 after the hit at 0, so 1 to 3 is not reported. The
// parenthesis and dot rows show that the text is not read as a pattern. InsideMarkup includes the
// hit at 1, inside the marks, which the panel's own search leaves out. An empty text gives no hits
// instead of one at every position.
INSTANTIATE_TEST_SUITE_P(Table, ReplacePanelFind,
    ::testing::Values(FindCase {"EachCharacter", "的的的", "的", {{0, 1}, {1, 2}, {2, 3}}},
        FindCase {"NonOverlapping", "aaaa", "aa", {{0, 2}, {2, 4}}},
        FindCase {"CaseSensitive", "ab Ab", "Ab", {{3, 5}}}, FindCase {"Parenthesis", "a.b(c", "(", {{3, 4}}},
        FindCase {"Dot", "x.y", ".", {{1, 2}}},
        FindCase {"InsideMarkup", "«粗»粗体‼", "粗", {{1, 2}, {3, 4}}},
        FindCase {"EmptyPattern", "abc", "", {}}),
    testkit::CaseName());

TEST(ReplacePanel, ReplaceOneMovesLaterMatchesAndFocusesTheNext)
{
    RecordingHost host;
    ReplaceTextState panel(QStringLiteral("ab-ab-ab"), &host);
    panel.attach();
    panel.search(QStringLiteral("ab"));
    settleSearch();
    EXPECT_EQ(host.infos.last(), (QList<int> {0, 1, 1, 3, 0, 1, 1}));
    panel.next();
    settleSearch();
    EXPECT_EQ(host.infos.last()[2], 2);
    // The focused match at 3 to 5 grows from two characters to five, so the later one moves from 6
    // to 9. The replaced text leaves the search blocks but still counts as a highlight, hence
    // position 3 of 3 in the report.
    panel.replace(QStringLiteral("12345"));
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("ab-12345-ab"));
    EXPECT_EQ(blockRanges(panel.searchBlocks()), (QList<QPair<int, int>> {{0, 2}, {9, 11}}));
    EXPECT_EQ(host.infos.last(), (QList<int> {1, 0, 3, 3, 1, 1, 1})) << "third match focused, undo possible";

    panel.repeal(); // the focused highlight is an occurrence: the latest replacement is undone
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("ab-ab-ab"));
    EXPECT_EQ(blockRanges(panel.searchBlocks()), (QList<QPair<int, int>> {{0, 2}, {3, 5}, {6, 8}}));
    EXPECT_EQ(host.infos.last(), (QList<int> {1, 1, 2, 3, 0, 1, 1})) << "restored occurrence focused";
}

TEST(ReplacePanel, ReplaceAllWithStyledRunsAndUndoInTextOrder)
{
    RecordingHost host;
    ReplaceTextState panel(QStringLiteral("«粗»他说‼，他笑"), &host);
    panel.attach();
    panel.search(QStringLiteral("他"));
    settleSearch();
    // Each 他 becomes two characters. The first block is 3 to 5; the second starts at 8 instead of
    // 7 because of the first one's growth. The report then allows an undo but no replacement,
    // since no occurrence is left.
    panel.replaceAll(QStringLiteral("她们"));
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("«粗»她们说‼，她们笑"));
    EXPECT_EQ(EditorMarkup::parseSpans(host.contents.last()).first().kind, SpanItem::Block)
        << "the run stays intact";
    EXPECT_EQ(blockRanges(panel.replaceBlocks()), (QList<QPair<int, int>> {{3, 5}, {8, 10}}));
    EXPECT_EQ(host.infos.last(), (QList<int> {0, 1, 1, 2, 1, 0, 0}));
    // Focus starts on the first replaced text, so this selects the last one and shows that the
    // undo follows the focus, not the order of the replacements.
    panel.prev(); // wraps to the last replaced text
    settleSearch();
    panel.repeal(); // the focused replaced text is undone
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("«粗»她们说‼，他笑"));
    panel.repeal();
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("«粗»他说‼，他笑"));
    EXPECT_EQ(blockRanges(panel.searchBlocks()), (QList<QPair<int, int>> {{3, 4}, {7, 8}}));
    EXPECT_EQ(host.infos.last()[4], 0) << "nothing left to undo";
}

TEST(ReplacePanel, ReplaceAllByEmptyKeepsInvisibleUndoableBlocks)
{
    RecordingHost host;
    ReplaceTextState panel(QStringLiteral("a的b的c的"), &host);
    panel.attach();
    panel.search(QStringLiteral("的"));
    settleSearch();
    // Replaced by nothing, the three blocks have no width. They are kept for undoing but are not
    // counted as highlights, so the report has position and count 0 with undo still possible.
    panel.replaceAll(QString());
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("abc"));
    EXPECT_EQ(panel.replaceBlocks().size(), 3);
    EXPECT_EQ(host.infos.last(), (QList<int> {0, 0, 0, 0, 1, 0, 0}));
    // Nothing is focused here, and the first block in the text is the one restored.
    panel.repeal();
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("a的bc"));
    panel.search(QStringLiteral("b"));
    settleSearch();
    EXPECT_TRUE(panel.replaceBlocks().isEmpty()) << "a new search forgets replacements";
}

// Replace-all resets the panel's value; the caret goes to the first replaced text, or, when nothing is
// left to highlight, to the end of the last replacement, never to no place at all.
TEST(ReplacePanel, ReplaceAllLeavesASoundCaret)
{
    struct Case
    {
        const char *replacement;
        const char *content;
        int caret;
    };
    // Both rows expect caret 3, for different reasons. With the empty replacement it is the end of
    // abc, where the last 的 was removed. With xy it is the end of the first replaced text, 1 to 3.
    for (const Case &c : {Case {"", "abc", 3}, Case {"xy", "axybxycxy", 3}}) {
        RecordingHost host;
        ReplaceTextState panel(QStringLiteral("a的b的c的"), &host);
        panel.attach();
        panel.search(QStringLiteral("的"));
        settleSearch();
        panel.replaceAll(QString::fromUtf8(c.replacement));
        settleSearch();
        ASSERT_EQ(host.contents.last(), QString::fromUtf8(c.content));
        EXPECT_EQ(panel.field()->value().selection, TextSelection::collapsed(c.caret)) << c.replacement;
    }
}

TEST(ReplacePanel, SearchThatFindsNothingReportsZero)
{
    RecordingHost host;
    ReplaceTextState panel(QStringLiteral("abc abc"), &host);
    panel.attach();
    panel.search(QStringLiteral("abc"));
    settleSearch();
    // The second search finds nothing and must wipe the results of the first, otherwise the calls
    // below would act on its stale matches.
    panel.search(QStringLiteral("zz"));
    settleSearch();
    EXPECT_EQ(host.infos.last(), (QList<int> {0, 0, 0, 0, 0, 0, 0}));
    panel.replace(QStringLiteral("x"));
    panel.replaceAll(QStringLiteral("x"));
    panel.repeal();
    EXPECT_TRUE(host.contents.isEmpty());
}

// The panel only steps onto text that is shown: a hit inside hidden markup is no occurrence, and a
// replacement never touches markup.
TEST(ReplacePanel, HitsInHiddenMarkupAreNotOccurrences)
{
    RecordingHost host;
    // The text holds ‼ once, at 4, and a twice, at 1 inside the marks and at 3 as shown text. Only
    // the a at 3 may count.
    ReplaceTextState panel(QStringLiteral("«a»a‼"), &host);
    panel.attach();
    panel.search(QStringLiteral("‼"));
    settleSearch();
    EXPECT_EQ(host.infos.last(), (QList<int> {0, 0, 0, 0, 0, 0, 0}));
    panel.replace(QStringLiteral("X"));
    panel.replaceAll(QStringLiteral("X"));
    settleSearch();
    EXPECT_TRUE(host.contents.isEmpty());
    EXPECT_EQ(panel.getContent(), QStringLiteral("«a»a‼"));

    panel.search(QStringLiteral("a"));
    settleSearch();
    EXPECT_EQ(blockRanges(panel.searchBlocks()), (QList<QPair<int, int>> {{3, 4}})) << "not the rule word";
    panel.replaceAll(QStringLiteral("b"));
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("«a»b‼"));
}

TEST(ReplacePanel, StepsThroughHitsInsideLinkRuns)
{
    RecordingHost host;
    ReplaceTextState panel(QStringLiteral("«角»y‼«角»y‼"), &host);
    panel.attach();
    panel.search(QStringLiteral("y"));
    settleSearch();
    ASSERT_EQ(host.infos.last()[2], 1);
    QList<int> visited;
    // With two hits, four steps back from position 1 alternate 2, 1, 2, 1, wrapping on every other
    // step. The two steps forward then give 2, 1, so the replacement below acts on the first hit
    // and leaves both links' markup in place.
    for (int i = 0; i < 4; ++i) {
        panel.prev();
        settleSearch();
        visited << host.infos.last()[2];
    }
    EXPECT_EQ(visited, (QList<int> {2, 1, 2, 1}));
    for (int i = 0; i < 2; ++i) {
        panel.next();
        settleSearch();
        visited << host.infos.last()[2];
    }
    EXPECT_EQ(visited.mid(4), (QList<int> {2, 1}));
    panel.replace(QStringLiteral("张三"));
    settleSearch();
    EXPECT_EQ(host.contents.last(), QStringLiteral("«角»张三‼«角»y‼"));
}

} // namespace
