/*
 * Drives the writing page's view models directly, with no widgets, and checks the state, stored
 * settings and signals they leave behind. The page view model holds the panel flags and split
 * weights, the plug-in view model is built on top of it, and the find bar and today's word count
 * have view models of their own. View models in a test share one key-value store, so what one
 * writes another reads back. Returned tasks go through waitFor before their effects are checked,
 * and queued signals need turns of the event loop. Find timing runs on a hand-driven scheduler and
 * the day's figure on a fixed clock.
 */
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/vm/write_plugin_view_vm.h"
#include "desktop/page/home/write/vm/write_search_view_vm.h"
#include "desktop/page/home/write/vm/write_stat_view_vm.h"
#include "desktop/page/home/write/vm/write_words_text.h"
#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/search.h"
#include "module/editor/write_clock.h"
#include "module/write/write_setting.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Flags = WritePageVm::Flags;

class WritePageVmTest : public ServicesTest
{
};

// One row of the panel table: the flags to start from, the single action to perform, and the flags
// that must hold afterwards. A row's start must be a state that reach() can produce by showing
// panels.
struct PanelCase
{
    const char *name;
    Flags before;
    std::function<void(WritePageVm &)> act;
    Flags expect;
};

// Sets only the three panel flags that exclude each other; the remaining fields keep the defaults
// of Flags, which matters because the starting state is compared as a whole.
Flags flags(bool search, bool correct, bool quick)
{
    Flags f;
    f.searchMode = search;
    f.correctMode = correct;
    f.quickInputVisible = quick;
    return f;
}

void show(WritePageVm &vm, PanelName name)
{
    vm.showPanel(name);
}

void hide(WritePageVm &vm, PanelName name)
{
    // Hiding is a task, unlike showing, so it is run to its end here and the caller can check the
    // flags straight after.
    waitFor(vm.hidePanel(name));
}

// Reaches the state `f` through the panel host itself.
void reach(WritePageVm &vm, const Flags &f)
{
    // Proof reading has to come first: showing it closes the find bar and the strip, so showing it
    // last would wipe out what was already reached. The reverse also holds, as either of the other
    // two closes proof reading, so a state combining it with them cannot be reached and stops at
    // the caller's assertion.
    if (f.correctMode)
        show(vm, PanelName::correct);
    if (f.searchMode)
        show(vm, PanelName::search);
    if (f.quickInputVisible)
        show(vm, PanelName::quickInput);
}

class PanelTable
    : public WritePageVmTest
    , public ::testing::WithParamInterface<PanelCase>
{
};

// Brings a fresh view model to the row's starting state, performs the action and compares the
// three panel flags. For "proof reading closes find bar and strip", reach() shows the find bar and
// then the strip, and the one call that shows proof reading must clear both.
TEST_P(PanelTable, PanelsExcludeEachOther)
{
    const PanelCase &c = GetParam();
    WritePageVm vm;
    reach(vm, c.before);
    ASSERT_EQ(vm.flags(), c.before) << "could not reach the starting state";
    int rebuilds = 0;
    // Connected only after the starting state is reached, so the rebuilds caused by reach() are
    // not counted and the expected number is 1 for each row, however many panels it began with.
    QObject::connect(&vm, &WritePageVm::pageRebuild, [&] { ++rebuilds; });
    c.act(vm);
    EXPECT_EQ(vm.flags().searchMode, c.expect.searchMode);
    EXPECT_EQ(vm.flags().correctMode, c.expect.correctMode);
    EXPECT_EQ(vm.flags().quickInputVisible, c.expect.quickInputVisible);
    EXPECT_EQ(rebuilds, 1) << "every panel change rebuilds the page once";
}

// The actions take their argument as auto and become functions on WritePageVm when stored in the
// row. A new row needs its before flags in the order search, proof reading, strip, the same order
// as its expected flags.
INSTANTIATE_TEST_SUITE_P(Panels, PanelTable,
    ::testing::Values(PanelCase {"find bar opens", flags(false, false, false),
                          [](auto &vm) { show(vm, PanelName::search); }, flags(true, false, false)},
        PanelCase {"find bar closes proof reading", flags(false, true, false),
            [](auto &vm) { show(vm, PanelName::search); }, flags(true, false, false)},
        PanelCase {"proof reading closes find bar and strip", flags(true, false, true),
            [](auto &vm) { show(vm, PanelName::correct); }, flags(false, true, false)},
        PanelCase {"strip closes proof reading", flags(false, true, false),
            [](auto &vm) { show(vm, PanelName::quickInput); }, flags(false, false, true)},
        PanelCase {"strip keeps the find bar", flags(true, false, false),
            [](auto &vm) { show(vm, PanelName::quickInput); }, flags(true, false, true)},
        PanelCase {"find bar hides", flags(true, false, true), [](auto &vm) { hide(vm, PanelName::search); },
            flags(false, false, true)},
        PanelCase {"strip hides", flags(false, false, true),
            [](auto &vm) { hide(vm, PanelName::quickInput); }, flags(false, false, false)},
        PanelCase {"proof reading hides", flags(false, true, false),
            [](auto &vm) { hide(vm, PanelName::correct); }, flags(false, false, false)},
        PanelCase {"find key toggles the bar open", flags(false, false, false),
            [](auto &vm) { vm.toggleFindPanel(); }, flags(true, false, false)}),
    testkit::CaseName());

// For the side columns both showPanel and hidePanel act as a toggle: showing the visible contents
// tree hides it, and hiding the hidden one brings it back. The choice is written to the store at
// once, which is how the second and third page pick it up while the first is still alive.
TEST_F(WritePageVmTest, SideColumnsToggleOnShowAndOnHideAndAreStored)
{
    WritePageVm vm;
    EXPECT_TRUE(vm.flags().contentsVisible);
    vm.showPanel(PanelName::contents);
    EXPECT_FALSE(vm.flags().contentsVisible) << "showing the shown contents tree hides it";
    EXPECT_EQ(kv().getBool(WriteSettingKey::EditorShowContents), false);
    waitFor(vm.hidePanel(PanelName::contents));
    EXPECT_TRUE(vm.flags().contentsVisible);

    EXPECT_TRUE(vm.showPluginBar());
    vm.showPanel(PanelName::plugin);
    EXPECT_FALSE(vm.showPluginBar());
    // Any index from the plug-in panel's up is the plug-in panel.
    vm.showPanel(panelNameOf(7));
    EXPECT_TRUE(vm.showPluginBar());

    WritePageVm reopened;
    EXPECT_TRUE(reopened.flags().contentsVisible);
    vm.setShowContentsBar(false);
    WritePageVm third;
    EXPECT_FALSE(third.flags().contentsVisible) << "a new page reads the stored choice";
}

TEST_F(WritePageVmTest, HidingTheFindBarWaitsForTheKeyboard)
{
    WritePageVm vm;
    vm.showPanel(PanelName::search);
    bool released = false;
    // The callback hands back a task, so hiding the find bar can await it; this one finishes
    // without suspending. It captures a local by reference, so it must not be called after the
    // test body ends.
    vm.setReleaseKeyboard([&released]() -> QCoro::Task<void> {
        released = true;
        co_return;
    });
    waitFor(vm.hidePanel(PanelName::search));
    EXPECT_TRUE(released);
    EXPECT_FALSE(vm.flags().searchMode);
}

TEST_F(WritePageVmTest, WindowResizeKeepsTheSideColumnsInPixels)
{
    WritePageVm vm;
    QList<QList<SplitArea>> published;
    QObject::connect(
        &vm, &WritePageVm::splitAreasChanged, [&](const QList<SplitArea> &a) { published << a; });
    // The first argument is the old width and the second the new one. A column keeps its pixels
    // when its weight is scaled by old over new: the plug-in column goes from 0.14 to 0.14 × 1200
    // / 1600 = 0.105, and the contents column from 0.21 to 0.1575.
    vm.onWindowResize(1200, 1600);
    EXPECT_NEAR(*kv().getDouble(WriteSettingKey::EditorSplitContents), 0.1575, 1e-9);
    EXPECT_NEAR(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.105, 1e-9);
    ASSERT_EQ(published.size(), 1);
    EXPECT_NEAR(published[0].first().weight, 0.1575, 1e-9);

    vm.onWindowResize(1600, 1600);
    EXPECT_EQ(published.size(), 1) << "an unchanged width changes nothing";
}

// Selecting a tab writes that tab's own width, 0.26 for tab 1 and 0.14 for tab 0, to both the
// store and the page's split areas. With EditorAdjustPlugin off the stored width is left alone.
TEST_F(WritePageVmTest, TabWidthsResetOnlyWhenThePanelAdapts)
{
    WritePageVm vm;
    WritePluginViewVm plugin(&vm);
    plugin.selectTab(1);
    EXPECT_EQ(plugin.tabIndex(), 1);
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.26);
    EXPECT_DOUBLE_EQ(vm.splitAreas().last().weight, 0.26);
    plugin.selectTab(0);
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.14);

    waitFor(kv().setBool(WriteSettingKey::EditorAdjustPlugin, false));
    // 0.2 matches neither tab's own width, so a reset to 0.14 or 0.26 would show up in the check
    // below.
    waitFor(kv().setDouble(WriteSettingKey::EditorSplitPlugin, 0.2));
    plugin.selectTab(1);
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.2);
}

TEST_F(WritePageVmTest, DraggingStoresTheShownSideColumns)
{
    WritePageVm vm;
    // The weights come left to right for the visible columns only: contents, editor, plug-in.
    vm.onSplitDragged({0.3, 0.5, 0.2});
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitContents), 0.3);
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.2);

    vm.setShowContentsBar(false);
    // With the contents tree hidden the list has two entries, so the first is the editor's.
    // Reading entries by fixed position would store 0.75 as the contents width; the plug-in width
    // has to come from the last entry.
    vm.onSplitDragged({0.75, 0.25});
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitContents), 0.3)
        << "a hidden column keeps its width";
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.25);
}

// The race tab is added once the countdown is over, which is the second argument turning false.
// Adding it also selects it and widens the panel, unless ShowSpellingPanel is off. Both adding and
// leaving can be repeated without further effect.
TEST_F(WritePageVmTest, WordRaceTabComesAndGoes)
{
    WritePageVm vm;
    WritePluginViewVm plugin(&vm);
    plugin.onSpellingLifecycle(true, true);
    EXPECT_EQ(plugin.tabs().size(), 2) << "no race tab while the start is counted down";
    plugin.onSpellingLifecycle(true, false);
    ASSERT_EQ(plugin.tabs().size(), 3);
    EXPECT_EQ(plugin.currentTab().id, WritePluginViewVm::spelling);
    EXPECT_EQ(plugin.currentTab().name, QStringLiteral("拼\n字"));
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.26);
    plugin.onSpellingLifecycle(true, false);
    EXPECT_EQ(plugin.tabs().size(), 3) << "added once";
    plugin.onRoomLeave();
    EXPECT_EQ(plugin.tabs().size(), 2);
    EXPECT_EQ(plugin.tabIndex(), 0) << "leaving shows the general tab";
    plugin.onRoomLeave();
    EXPECT_EQ(plugin.tabs().size(), 2);

    waitFor(kv().setBool(WriteSettingKey::ShowSpellingPanel, false));
    // The width is set by hand so that the last check does not depend on what leaving the room did
    // to it: 0.14 must survive a tab that is added without being shown.
    waitFor(kv().setDouble(WriteSettingKey::EditorSplitPlugin, 0.14));
    plugin.onSpellingLifecycle(true, false);
    EXPECT_EQ(plugin.tabs().size(), 3);
    EXPECT_EQ(plugin.tabIndex(), 0) << "added without being shown";
    EXPECT_DOUBLE_EQ(*kv().getDouble(WriteSettingKey::EditorSplitPlugin), 0.14);
}

TEST_F(WritePageVmTest, TicksFollowTheWritingClock)
{
    WritePageVm vm;
    vm.onWriteWords(true);
    vm.onWriteWords(false);
    vm.onWriteWords(false);
    // Each tick is one less than the number of calls that count for it, since the first such call
    // leaves it at 0. Typed words count only for wordsTick, one call here, while statTick counts
    // all three.
    EXPECT_EQ(vm.wordsTick(), 0);
    EXPECT_EQ(vm.statTick(), 2);
    vm.setSensitiveCount(3);
    EXPECT_EQ(vm.sensitiveCount(), std::optional<int>(3));
    vm.setSensitiveCount(0);
    EXPECT_EQ(vm.sensitiveCount(), std::nullopt) << "no badge without marked words";
}

// The counts a key changes are shown after the key's frame: the ticks of the keys that came before
// the event loop turned are one signal each, once.
TEST_F(WritePageVmTest, TicksAreSignalledOnceAfterTheKeysFrame)
{
    WritePageVm vm;
    QSignalSpy words(&vm, &WritePageVm::wordsTicked);
    QSignalSpy stats(&vm, &WritePageVm::statTicked);
    vm.onWriteWords(true);
    vm.onWriteWords(true);
    vm.onWriteWords(false);
    EXPECT_EQ(words.count(), 0) << "nothing while the key is handled";
    EXPECT_EQ(stats.count(), 0) << "nothing while the key is handled";
    // Delivery is queued, so the test waits for the first signal and then turns the loop once
    // more; a surplus signal still in the queue would then be seen by the counts below.
    ASSERT_TRUE(waitUntil([&] { return stats.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(words.count(), 1);
    EXPECT_EQ(stats.count(), 1);
    EXPECT_EQ(vm.wordsTick(), 1);
    EXPECT_EQ(vm.statTick(), 2);
    vm.onWriteWords(false);
    ASSERT_TRUE(waitUntil([&] { return stats.count() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(words.count(), 1) << "a tick of the clock alone is no typed words";
}

// restartTabs ignores the tab last chosen. It goes to the race tab when one exists and
// ShowSpellingPanel is on, and to the general tab otherwise, even with a race tab present.
TEST_F(WritePageVmTest, ThePanelShownAgainStartsAtTheGeneralOrTheRaceTab)
{
    WritePageVm vm;
    WritePluginViewVm plugin(&vm);
    plugin.changeTabIndex(1);
    plugin.restartTabs();
    EXPECT_EQ(plugin.currentTab().id, WritePluginViewVm::general);

    plugin.onSpellingLifecycle(true, false);
    plugin.changeTabIndex(1);
    plugin.restartTabs();
    EXPECT_EQ(plugin.currentTab().id, WritePluginViewVm::spelling) << "a running race shows its panel";

    waitFor(kv().setBool(WriteSettingKey::ShowSpellingPanel, false));
    plugin.changeTabIndex(1);
    plugin.restartTabs();
    EXPECT_EQ(plugin.currentTab().id, WritePluginViewVm::general);
}

// One turn of the loop may not be enough, because a zero timer that fires can queue further work.
// Five turns is a fixed allowance, not a wait for a condition, so a longer chain of queued steps
// would need more.
void settleFind()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// One active field behind a changer, as the editor controller wires it.
struct FindHost : ContentHost
{
    // The callbacks are created while changer does not exist yet, since area is declared first.
    // They only store the host pointer, so this works as long as area reports no change during its
    // own construction.
    FindHost()
        : area(false, callbacks())
    {
        changer.onBind(this);
    }

    InputAreaCore::Callbacks callbacks()
    {
        InputAreaCore::Callbacks cb;
        cb.contentChange
            = [this](const TextEditingValue &o, const TextEditingValue &n, int, ContentChangeCause c) {
                  // The change is passed on from the event loop, not from inside the edit, which
                  // is why the tests must settle before looking at the search. Both values are
                  // copied because the references would be gone by then, and using changer as the
                  // context drops the call if changer is destroyed first.
                  QTimer::singleShot(0, &changer, [this, o, n, c] { changer.onContentChange(o, n, c); });
              };
        return cb;
    }
    EditorEditableTextState *magicController() override { return area.content(); }

    InputAreaCore area;
    EditorContentChanger changer;
};

// The search window opens with the first keystroke and later ones do not extend it. When it ends,
// the latest text is searched once and earlier texts are skipped.
TEST_F(WritePageVmTest, FindTextIsSearchedWhenItsWindowEnds)
{
    FindHost host;
    host.area.setupContent(
        QStringLiteral("t"), QStringLiteral("风起了，风停了，风又起了，风起了"), 0, true, false);
    auto search = std::make_shared<Search>();
    host.changer.addListener(search);
    settleFind();
    ManualScheduler scheduler;
    QStringList errors;
    WriteSearchViewVm find(
        search, [&](const QString &error) { errors << error; }, scheduler);

    find.inputKeyword(QStringLiteral("风"));
    // Runs whatever is due at this very moment, so a search fired on the first keystroke would be
    // noticed.
    scheduler.advance(0);
    settleFind();
    EXPECT_EQ(search->keyword(), std::nullopt) << "the first keystroke is not searched at once";
    EXPECT_EQ(find.positionText(), QStringLiteral("/"));
    scheduler.advance(30);
    find.inputKeyword(QStringLiteral("风起"));
    // Time so far is 0 + 30 + (window - 31) = window - 1, one step before the end. The second
    // keystroke came at 30, so if it restarted the window the search would not run on the next
    // step either.
    scheduler.advance(WriteSearchViewVm::throttleWindow.count() - 31);
    settleFind();
    EXPECT_EQ(search->keyword(), std::nullopt);
    scheduler.advance(1);
    settleFind();
    EXPECT_EQ(search->keyword(), std::optional<QString>(QStringLiteral("风起")))
        << "the last text is searched when the window ends";
    // The text contains the keyword at its start and in its last clause; the clause with a
    // character between the two does not match.
    EXPECT_EQ(find.count(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// Wraps a plain number as the task the view model expects from its record reader. The value is
// taken by copy when the call is made, so later changes show only on the next read.
QCoro::Task<qint64> recordOfToday(qint64 words)
{
    co_return words;
}

// The figure is the record as last read plus the editor's unrecorded words as they are now. That
// is why 500 typed words show without a reload (2000 + 500), and why a commit must lower one part
// as it raises the other (2500 + 0).
TEST_F(WritePageVmTest, TodaysWordsCountTheTypedWordsOnce)
{
    qint64 recorded = 2000;
    int unrecorded = 0;
    WriteStatViewVm stat([&] { return unrecorded; }, [&] { return recordOfToday(recorded); });
    EXPECT_EQ(stat.words(), std::nullopt) << "nothing before today's record is read";
    waitFor(stat.reload());
    unrecorded = 500;
    ASSERT_TRUE(stat.words());
    EXPECT_EQ(WriteWordsText::today(*stat.words(), 0), QStringLiteral("2500字"));
    // Read again while the typed words are still outside the record (a write record was made, the
    // panel was made again): they count once, from the editor.
    waitFor(stat.reload());
    ASSERT_TRUE(stat.words());
    EXPECT_EQ(WriteWordsText::today(*stat.words(), 0), QStringLiteral("2500字"));
    // The typed words are committed into today's record, which is read again.
    recorded = 2500;
    unrecorded = 0;
    waitFor(stat.reload());
    ASSERT_TRUE(stat.words());
    EXPECT_EQ(WriteWordsText::today(*stat.words(), 0), QStringLiteral("2500字"));
}

// The day's record as the typing-record files give it: what the editor's runs committed. Handed-over units
// wait in the file until a commit (a finish, a forced input or a flush) makes them the record's.
struct CommittedRecord : WriteWordsSink
{
    // Only units of kind Input add to the sum; any other kind counts as 0.
    static int wordsOf(const QList<WriteWordsUnit> &units)
    {
        int words = 0;
        for (const WriteWordsUnit &unit : units)
            words += unit.kind == WriteWordsUnit::Input ? unit.alter : 0;
        return words;
    }
    // Units normally just wait in pending; force commits them together with everything that was
    // waiting before.
    void input(QList<WriteWordsUnit> units, bool force) override
    {
        pending += wordsOf(units);
        if (force)
            flushNow();
    }
    void finish(QList<WriteWordsUnit> units) override
    {
        pending += wordsOf(units);
        flushNow();
    }
    QCoro::Task<void> flush() override
    {
        flushNow();
        co_return;
    }
    // Emptying pending is what lets a finish, a forced input and a flush follow each other without
    // adding the same words twice.
    void flushNow()
    {
        committed += pending;
        pending = 0;
    }
    qint64 committed = 0;
    qint64 pending = 0;
};

// Time stands still unless a test changes now. Both readings derive from that one field, so the
// milliseconds and the local date cannot disagree.
class StatDayClock : public EditorClock
{
public:
    QDateTime now {QDate(2026, 3, 1), QTime(10, 0, 0)};
    qint64 nowMs() const override { return now.toMSecsSinceEpoch(); }
    QDateTime localNow() const override { return now; }
};

// Today's box counts every typed word once, whenever it reads the record: the typed words reach the record
// only when the editor's run is committed, so a box made again while they are still outside it (a setting
// made the panel again, a write record was made) shows the same figure as the one before.
TEST_F(WritePageVmTest, TodaysWordsAreTheDaysFigureWhenThePanelIsMadeAgain)
{
    StatDayClock day;
    auto record = std::make_shared<CommittedRecord>();
    record->committed = 2000;
    // The same record is returned whatever day is asked for, so the test can inspect what the
    // clock commits. The day clock is passed by address and is declared earlier, so it outlives
    // this object.
    WriteClock clock([record](const QDateTime &) { return record; }, false, &day);
    clock.setListener([](bool) {});
    clock.start();
    auto todayOf = [record]() { return recordOfToday(record->committed); };
    // Makes a new view model over the same clock and record, as when the panel is built again. It
    // starts with no record read, so it needs a reload before it shows a figure.
    auto box = [&] {
        return std::make_unique<WriteStatViewVm>([&clock] { return clock.unrecordedWords(); }, todayOf);
    };
    auto shown = [](WriteStatViewVm &stat) {
        // A missing figure becomes an empty string, so a forgotten reload fails the comparison
        // instead of dereferencing nothing.
        return stat.words() ? WriteWordsText::today(*stat.words(), 0) : QString();
    };

    auto first = box();
    waitFor(first->reload());
    EXPECT_EQ(shown(*first), QStringLiteral("2000字"));
    clock.onWords(300);
    clock.onWords(200);
    EXPECT_EQ(shown(*first), QStringLiteral("2500字"));
    clock.onPageVisible(false, true, day.now);
    waitFor(first->reload());
    EXPECT_EQ(shown(*first), QStringLiteral("2500字"))
        << "read again while the words are handed over, not committed";

    auto again = box();
    waitFor(again->reload());
    EXPECT_EQ(shown(*again), QStringLiteral("2500字")) << "the panel made again";
    clock.onWords(27);
    EXPECT_EQ(shown(*again), QStringLiteral("2527字"));

    waitFor(*clock.flushWriteWords());
    // 2000 + 300 + 200 = 2500. The 27 words typed after the hand-over are still with the clock, so
    // the figure after the next read is 2500 + 27 = 2527.
    ASSERT_EQ(record->committed, 2500) << "the flush commits what was handed over";
    waitFor(again->reload());
    EXPECT_EQ(shown(*again), QStringLiteral("2527字")) << "read again after the commit";
}

} // namespace

namespace {

// The limit is strict, so 10000 words pass and 10001 warn. A chapter is warned about once, and
// text without a chapter id is not warned about at all.
TEST_F(WritePageVmTest, TooManyWordsWarnsOncePerChapter)
{
    WritePageVm vm;
    int warnings = 0;
    QObject::connect(&vm, &WritePageVm::contentTooMany, [&warnings] { ++warnings; });
    struct Step
    {
        const char *name;
        std::int64_t words;
        std::optional<std::int64_t> chapter;
        // A running total, not the warnings of this step alone: the steps share one view model and
        // depend on their order.
        int expectWarnings;
    };
    const Step steps[] = {
        {"exactly 10000 words", 10000, 1, 0},
        {"past 10000 words", 10001, 1, 1},
        {"the same chapter again", 12000, 1, 1},
        {"an outline", 20000, std::nullopt, 1},
        {"another chapter", 10001, 2, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        vm.onChapterWords(step.words, step.chapter);
        EXPECT_EQ(warnings, step.expectWarnings);
    }
    vm.onWarnAnswer(true);
    EXPECT_TRUE(WriteSetting::warnContentTooMany()) << "the confirm keeps the warning";
    vm.onWarnAnswer(false);
    EXPECT_FALSE(WriteSetting::warnContentTooMany()) << "不再提醒 turns it off";
    // A new chapter far past the limit would normally warn, so the total staying at 2 comes from
    // the setting being off.
    vm.onChapterWords(30000, 3);
    EXPECT_EQ(warnings, 2);
}

TEST_F(WritePageVmTest, IdleWarningFollowsNewIdleCountsWhileOn)
{
    WritePageVm vm;
    int warnings = 0;
    QObject::connect(&vm, &WritePageVm::lazyWarning, [&warnings] { ++warnings; });
    // The count is remembered even while the warning is off. Switching it on and reporting 1 again
    // therefore stays quiet, 2 is new and warns, and the drop to 0 does not.
    vm.onLazyCount(1);
    EXPECT_EQ(warnings, 0) << "off by default";
    waitFor(WriteSetting::writeLazyWarn(true));
    vm.onLazyCount(1);
    EXPECT_EQ(warnings, 0) << "a count already seen";
    vm.onLazyCount(2);
    EXPECT_EQ(warnings, 1);
    vm.onLazyCount(0);
    EXPECT_EQ(warnings, 1);
}

} // namespace
