/*
 * Drives an InputAreaCore through loading, typing, insertion, undo and saving, and checks its
 * content and what it reports. A fixture owns the core together with a manual scheduler and the
 * lists its callbacks fill, so a test loads a text, acts, and then reads the content or the lists.
 * Offsets count UTF-16 units, markup included. Saves come out when the scheduler is advanced or
 * when a test awaits saveContent or dispose, so the timing checks are exact and need no real
 * clock.
 */
#include "module/editor/input_area_core.h"
#include "printers.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/wait.h"

#include <QCoreApplication>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Area
{
    explicit Area(bool outline = false)
        : core(outline, callbacks(), scheduler)
    { }

    InputAreaCore::Callbacks callbacks()
    {
        InputAreaCore::Callbacks cb;
        cb.contentChange = [this](const TextEditingValue &, const TextEditingValue &n, int words,
                               ContentChangeCause cause) { causes << cause; };
        cb.articleChange = [this](const QString &title, const QString &content) { articleTitles << title; };
        // The body has no point where it suspends, and a QCoro task starts running at once, so the
        // update is in the list when the call returns.
        cb.articleUpdate = [this](ArticleUpdate u) -> QCoro::Task<void> {
            updates << u;
            co_return;
        };
        cb.historyListener = [this](bool u, bool r) { history << qMakePair(u, r); };
        return cb;
    }

    void load(const QString &text, int cursor)
    {
        core.setupContent(QStringLiteral("标题"), text, cursor, true, false);
    }
    // Puts the caret at the typing position first, with the text unchanged, so that the value
    // before the edit holds the caret that undo later restores. The edit then goes through
    // updateEditingValue with the caret behind the typed text.
    void typeAt(int at, const QString &typed)
    {
        core.content()->setValueDirect(
            TextEditingValue(core.getSourceContent(), TextSelection::collapsed(at)));
        QString t = core.getSourceContent();
        t.insert(at, typed);
        core.content()->updateEditingValue(
            TextEditingValue(t, TextSelection::collapsed(at + int(typed.size()))));
    }

    QList<ContentChangeCause> causes;
    QStringList articleTitles;
    QList<ArticleUpdate> updates;
    QList<QPair<bool, bool>> history;
    ManualScheduler scheduler;
    // Must stay the last member: members are built in order of declaration, and the core is given
    // the scheduler and callbacks that write to the lists above. It is also destroyed first,
    // before what it refers to. The callbacks hold this, so an Area must not be copied or moved.
    InputAreaCore core;
};

struct GetCase
{
    const char *name;
    int start;
    std::optional<int> end;
    bool source;
    const char *expected; // nullptr: range error
};

class GetContent : public ::testing::TestWithParam<GetCase>
{
};

// start and end count the markup even when the result leaves it out: [2, 8) is "«粗»cd‼", and
// without source it gives "cd". A negative start counts as 0 and an end past the text as its
// length, but an end before the start throws.
TEST_P(GetContent, CountsOffsetsWithMarkup)
{
    const GetCase &c = GetParam();
    Area a;
    a.load(QStringLiteral("ab«粗»cd‼ef"), 0);
    if (!c.expected) {
        EXPECT_THROW(a.core.getContent(c.start, c.end, c.source), std::out_of_range);
        return;
    }
    EXPECT_EQ(a.core.getContent(c.start, c.end, c.source), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, GetContent,
    ::testing::Values(GetCase {"NegativeStart", -5, std::nullopt, false, "abcdef"},
        GetCase {"WholeWithMarkup", 0, std::nullopt, true, "ab«粗»cd‼ef"},
        GetCase {"RunWithMarkup", 2, 8, true, "«粗»cd‼"}, GetCase {"RunWithoutMarkup", 2, 8, false, "cd"},
        GetCase {"EndPastText", 8, 1000, false, "ef"}, GetCase {"EndBeforeStart", 3, 1, false, nullptr}),
    testkit::CaseName());

struct InsertCase
{
    const char *name;
    int base;
    int extent;
    const char *text;
    std::optional<int> start;
    std::optional<int> end;
    const char *expected; // nullptr: range error
    int caret;
};

class InsertContent : public ::testing::TestWithParam<InsertCase>
{
};

// Without a start, the text goes in at the base of the selection and the selected text stays: {5,
// 2} inserts at 5. A range error must leave the content as it was; the caret of such a row is not
// read.
TEST_P(InsertContent, InsertsOrReplacesARange)
{
    const InsertCase &c = GetParam();
    Area a;
    a.load(QStringLiteral("0123456789"), 0);
    a.core.content()->setValueDirect(TextEditingValue(a.core.getSourceContent(), {c.base, c.extent}));
    if (!c.expected) {
        EXPECT_THROW(a.core.insertContent(QString::fromUtf8(c.text), c.start, c.end), std::out_of_range);
        EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("0123456789"));
        return;
    }
    a.core.insertContent(QString::fromUtf8(c.text), c.start, c.end);
    EXPECT_EQ(a.core.getSourceContent(), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(a.core.getInputCursor(), c.caret) << c.name;
}

// A negative start is an error here, unlike in getContent. In "replaces a range" the CRLF becomes
// one line feed, so 4 characters replace [2, 4) and the caret stands at 2 + 4 = 6.
INSTANTIATE_TEST_SUITE_P(Table, InsertContent,
    ::testing::Values(InsertCase {"at the base of a selection", 2, 5, "x", {}, {}, "01x23456789", 3},
        InsertCase {"at the base of a backward one", 5, 2, "x", {}, {}, "01234x56789", 6},
        InsertCase {"past the end appends", 0, 0, "x", 1000, {}, "0123456789x", 11},
        InsertCase {"replaces a range", 0, 0, "ab\r\nc", 2, 4, "01ab\nc456789", 6},
        InsertCase {"delete", 0, 0, "", 1, 9, "09", 1},
        InsertCase {"end before start", 0, 0, "x", 10, 4, nullptr, 0},
        InsertCase {"negative start", 0, 0, "x", -1, 2, nullptr, 0}),
    testkit::CaseName());

TEST(InputArea, InsertWithoutSelectionDoesNothing)
{
    Area a;
    a.load(QStringLiteral("abc"), 0);
    // A value built from text alone has no valid selection, so there is no base to insert at, and
    // the call must not fall back to appending.
    a.core.content()->setValueDirect(TextEditingValue(QStringLiteral("abc")));
    a.core.insertContent(QStringLiteral("x"));
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("abc"));
}

// Offsets that fall between the halves of a character beyond the basic plane move to its start, so
// that no call splits the character.
TEST(InputArea, OffsetsInsideASurrogatePairMoveToItsStart)
{
    const QString text = QStringLiteral("a😀b😀"); // the pairs are [1, 3) and [4, 6)
    struct Case
    {
        const char *name;
        std::function<void(InputAreaCore &)> call;
        const char *expected;
        TextSelection selection;
    };
    // In "replace from and to inside pairs" 2 moves to 1 and 5 moves to 4, so the x replaces [1,
    // 4) and leaves "ax😀" with the caret at 2. Offsets 3 and 6 are already boundaries, so there
    // the x replaces exactly "b😀".
    const QList<Case> cases {
        {"select inside both pairs", [](InputAreaCore &c) { c.setSelection(2, 5); }, "a😀b😀", {1, 4}},
        {"select backward", [](InputAreaCore &c) { c.setSelection(5, 2); }, "a😀b😀", {4, 1}},
        {"caret inside the last pair", [](InputAreaCore &c) { c.setSelection(5, 5); }, "a😀b😀", {4, 4}},
        {"insert inside a pair", [](InputAreaCore &c) { c.insertContent(QStringLiteral("x"), 2); }, "ax😀b😀",
            {2, 2}},
        {"replace from and to inside pairs",
            [](InputAreaCore &c) { c.insertContent(QStringLiteral("x"), 2, 5); }, "ax😀", {2, 2}},
        {"boundaries stay", [](InputAreaCore &c) { c.insertContent(QStringLiteral("x"), 3, 6); }, "a😀x",
            {4, 4}},
    };
    for (const Case &c : cases) {
        // Each case needs a new Area, because the calls change the text and the offsets fit only
        // the one loaded.
        Area a;
        a.load(text, 0);
        c.call(a.core);
        EXPECT_EQ(a.core.getSourceContent(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(a.core.content()->value().selection, c.selection) << c.name;
    }
}

TEST(InputArea, UpdateContentPlacesTheCaretAndChoosesTheCause)
{
    Area a;
    a.load(QStringLiteral("abcdef"), 4);
    EXPECT_EQ(a.causes, QList<ContentChangeCause> {ContentChangeCause::systemUpdate});
    EXPECT_EQ(a.core.getInputCursor(), 4);

    // Without a cursor argument the caret goes to the end, counted after the CRLF has become one
    // line feed: "x\ny" has 3 characters.
    a.core.setContent(QStringLiteral("x\r\ny"));
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("x\ny"));
    EXPECT_EQ(a.core.getInputCursor(), 3);
    EXPECT_EQ(a.causes.last(), ContentChangeCause::user);

    a.core.setContent(QStringLiteral("longer text"), -1); // keeps the caret, clamped
    EXPECT_EQ(a.core.getInputCursor(), 3);
    a.core.setContent(QStringLiteral("ab"), -1);
    EXPECT_EQ(a.core.getInputCursor(), 2);

    const qsizetype before = a.causes.size();
    a.core.updateContent(QStringLiteral("ab"), 0);
    EXPECT_EQ(a.causes.size(), before) << "same text: no notification";
    EXPECT_EQ(a.core.getInputCursor(), 0) << "the caret still moves";

    // The caret stands at 0 but the last change left it at 2, so the first undo only moves it
    // back; the second restores the text.
    EXPECT_TRUE(a.core.historyUndo());
    EXPECT_TRUE(a.core.historyUndo()); // caret first goes back to the change
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("longer text"));
    EXPECT_EQ(a.causes.last(), ContentChangeCause::history);
}

TEST(InputArea, UndoFirstBringsTheCaretBack)
{
    Area a;
    a.load(QStringLiteral("abc"), 3);
    a.typeAt(3, QStringLiteral("d"));
    // The caret leaves the change, which ended at 4, so one undo is spent on returning there and
    // another removes the "d". The latter also restores the caret from before the typing, 3.
    a.core.content()->setValueDirect(a.core.content()->value().withSelection(TextSelection::collapsed(0)));
    EXPECT_TRUE(a.core.historyUndo());
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("abcd"));
    EXPECT_EQ(a.core.getInputCursor(), 4);
    EXPECT_TRUE(a.core.historyUndo());
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("abc"));
    EXPECT_EQ(a.core.getInputCursor(), 3);
    EXPECT_FALSE(a.core.historyUndo());
    EXPECT_TRUE(a.core.historyRedo());
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("abcd"));
    EXPECT_EQ(a.core.history().undoSize(), 1) << "undo and redo add no entries";
}

TEST(InputArea, HistoryKeepsFortyStepsAndReportsOnlyChanges)
{
    Area a;
    a.load(QString(), 0);
    EXPECT_EQ(a.history, (QList<QPair<bool, bool>> {{false, false}}));
    // 41 insertions are one more than the history keeps, so the oldest, from empty to "x", falls
    // out and undo stops at "x" after 40 steps. Each insertion starts where the previous one
    // ended, so no undo is spent on bringing the caret back.
    for (int i = 0; i < 41; ++i)
        a.typeAt(i, QStringLiteral("x"));
    // Loading reported (false, false) and the first insertion (true, false); the other 40 change
    // neither flag.
    EXPECT_EQ(a.history.size(), 2) << "(true, false) once";
    int undone = 0;
    while (a.core.history().canUndo()) {
        a.core.historyUndo();
        ++undone;
    }
    EXPECT_EQ(undone, 40);
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("x"));
    EXPECT_EQ(a.history.last(), qMakePair(false, true));
    a.typeAt(1, QStringLiteral("y"));
    EXPECT_EQ(a.history.last(), qMakePair(true, false)) << "a new change empties redo";
    const qsizetype reports = a.history.size();
    a.core.history().clear();
    a.core.history().clear();
    EXPECT_EQ(a.history.size(), reports + 2) << "clear always reports";
}

TEST(InputArea, UndoOfAChangeWithoutValidSelectionAppliesAtOnce)
{
    Area a;
    a.load(QStringLiteral("abc"), 0);
    // The new value has no selection, so there is no caret position to return to first, and a
    // single undo must restore the text.
    a.core.replaceTextEditingValue(TextEditingValue(QStringLiteral("xyz")));
    EXPECT_TRUE(a.core.historyUndo());
    EXPECT_EQ(a.core.getSourceContent(), QStringLiteral("abc"));
}

TEST(InputArea, TitleOfSpacesIsReportedAsUnnamed)
{
    for (bool outline : {false, true}) {
        Area a(outline);
        a.load(QStringLiteral("abc"), 0);
        a.core.setTitle(QStringLiteral("   "));
        waitFor(a.core.saveContent());
        EXPECT_EQ(
            a.articleTitles.value(0), outline ? QStringLiteral("未命名大纲") : QStringLiteral("未命名章节"));
        // The placeholder goes only to the callback; the core keeps the title as it was set.
        EXPECT_EQ(a.core.getTitle(), QStringLiteral("   "));
        ASSERT_EQ(a.updates.size(), 1);
        // Only the title changed, so the update carries no content.
        EXPECT_FALSE(a.updates[0].content.has_value());
    }
}

TEST(InputArea, SaveThrottleDeliversFirstAndLatestAndFlushesWithForce)
{
    Area a;
    a.load(QString(), 0);
    a.typeAt(0, QStringLiteral("a"));
    EXPECT_TRUE(a.updates.isEmpty()) << "never inside the change itself";
    // Even the first save waits for the scheduler; advancing by 0 runs what is already due.
    a.scheduler.advance(0);
    ASSERT_EQ(a.updates.size(), 1);
    EXPECT_FALSE(a.updates[0].force);
    EXPECT_EQ(a.updates[0].content, QStringLiteral("a"));
    a.typeAt(1, QStringLiteral("b"));
    a.scheduler.advance(300);
    a.typeAt(2, QStringLiteral("c"));
    // The window lasts 600 from the first save: 300 + 299 stops one short, and the next step of 1
    // closes it. "b" and "c" then arrive in one update as "abc".
    a.scheduler.advance(299);
    EXPECT_EQ(a.updates.size(), 1) << "changes within the window wait";
    // The last keystrokes of the burst are saved when the window ends, without a flush.
    a.scheduler.advance(1);
    ASSERT_EQ(a.updates.size(), 2);
    EXPECT_EQ(a.updates.last().content, QStringLiteral("abc"));
    EXPECT_EQ(a.updates.last().cursor, 3);
    EXPECT_EQ(a.updates.last().words, 3);

    a.typeAt(3, QStringLiteral("d"));
    // The clock does not move here, so it is the awaited call that brings out the "d" before any
    // window ends.
    waitFor(a.core.saveContent());
    EXPECT_EQ(a.updates.last().content, QStringLiteral("abcd"));
    a.typeAt(4, QStringLiteral("e"));
    waitFor(a.core.dispose());
    EXPECT_EQ(a.updates.last().content, QStringLiteral("abcde"));
    EXPECT_TRUE(a.updates.last().force);
    const qsizetype count = a.updates.size();
    // The content can still be edited after dispose; advancing far past the window shows that this
    // edit schedules no save.
    a.typeAt(5, QStringLiteral("f"));
    a.scheduler.advance(5000);
    EXPECT_EQ(a.updates.size(), count) << "nothing is delivered after disposal";
}

} // namespace
