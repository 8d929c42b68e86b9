/*
 * Checks how three monitors turn status notices, upload ends and sequence numbers into callbacks
 * for a page. Changes are made through the manager or as sync events on the worker; settle lets
 * their notices arrive, and then the test moves a clock of its own, on which the monitors schedule
 * their work, so delays pass without real waiting. The page's visible flag decides whether
 * ordinary work is done or held back.
 */
#include "module/sync/manager/doc_status_monitor.h"
#include "module/sync/manager/sequence_change_monitor.h"
#include "module/sync/manager/sync_status_monitor.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/sync_event.h"
#include "sync_manager_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/wait.h"
#include "tool/event/page_visible_notifier.h"

#include <gtest/gtest.h>

// The monitors over the real engine's notices, with a clock of the test's own.
class MonitorTest : public SyncManagerFixture
{
protected:
    // Settles after the create so that its notice has reached the monitors before the clock is
    // moved.
    DocumentSpecialClient chapter()
    {
        auto creating = manager.createDocument(attrs(14));
        DocumentSpecialClient created = waitFor(creating);
        settle();
        return created;
    }

    // Runs one sync-event call on the worker.
    void progress(std::function<void(SyncEvent &)> call)
    {
        onWorker<void>([call]() -> QCoro::Task<> {
            SyncEvent event;
            call(event);
            co_return;
        });
    }

    // A monitor of every chapter change with a delay of 300 ms.
    std::unique_ptr<DocStatusMonitor> chapterMonitor()
    {
        return std::make_unique<DocStatusMonitor>(
            page, [this] { ++refreshes; }, QList<DocType> {DocType::change(14, {})}, std::nullopt,
            std::chrono::milliseconds(300), clock);
    }

    ManualScheduler clock;
    PageVisibleNotifier page {true};
    int refreshes = 0;
};

TEST_F(MonitorTest, AHiddenPageRefreshesOnceWhenItShows)
{
    page.setValue(false);
    const auto monitor = chapterMonitor();
    chapter();
    chapter();
    chapter();
    clock.advance(5000);
    EXPECT_EQ(refreshes, 0);
    page.setValue(true);
    // Even an immediate refresh goes through the clock, so advancing by 0 is needed to run what is
    // due now.
    clock.advance(0);
    EXPECT_EQ(refreshes, 1);
    clock.advance(5000);
    EXPECT_EQ(refreshes, 1);
    // Hidden and shown again without a notice: nothing is due.
    page.setValue(false);
    page.setValue(true);
    clock.advance(5000);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(MonitorTest, AResetRefreshesEvenAHiddenPage)
{
    page.setValue(false);
    const auto monitor = chapterMonitor();
    // Unlike the creations in the test before, this posts a reset, which runs while the page is
    // still hidden.
    waitFor(manager.refreshDocument());
    settle();
    clock.advance(0);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(MonitorTest, ABurstOnAVisiblePageRefreshesAtOnceAndOnceMoreAfterTheDelay)
{
    const auto monitor = chapterMonitor();
    chapter();
    chapter();
    chapter();
    clock.advance(0);
    // The first of the three notices refreshes at once and the other two wait together: 1 refresh
    // at time 0, 2 at 300 ms, and still 2 after 5000 more.
    EXPECT_EQ(refreshes, 1);
    clock.advance(300);
    EXPECT_EQ(refreshes, 2);
    clock.advance(5000);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(MonitorTest, OnlyTheWatchedAttributesCreationsAndDeletionsRefresh)
{
    DocStatusMonitor monitor(
        page, [this] { ++refreshes; }, {DocType::change(14, {DocBookChapter::markTitle()})}, std::nullopt,
        std::chrono::milliseconds(300), clock);
    struct Case
    {
        const char *name;
        std::function<void()> change;
        int refreshes;
    };
    // The rows share one chapter and depend on their order. Each modify stores the record it gets
    // back, because the next one is refused if its record is out of date.
    std::optional<DocumentSpecialClient> current;
    const Case cases[] = {
        {"created", [&] { current = chapter(); }, 1},
        {"word count only",
            [&] {
                current = waitFor(manager.modifyDocument(*current, changes(14, {{"wordCount", n(9)}})));
            },
            0},
        {"title",
            [&] {
                current = waitFor(manager.modifyDocument(*current, changes(14, {{"title", "新"}})));
            },
            1},
        {"a book", [&] { waitFor(manager.createDocument(attrs(12))); }, 0},
        {"deleted", [&] { waitFor(manager.deleteDocument(current->id)); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted per row, and the 1000 ms below outlast the monitor's 300 ms delay, so nothing
        // from one row runs over into the next.
        refreshes = 0;
        c.change();
        settle();
        clock.advance(1000);
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

TEST_F(MonitorTest, AnAlwaysVisibleMonitorAndDispose)
{
    std::unique_ptr<DocStatusMonitor> monitor
        = DocStatusMonitor::alwaysVisible([this] { ++refreshes; }, {DocType::change(14, {})}, clock);
    chapter();
    clock.advance(0);
    EXPECT_EQ(refreshes, 1);
    monitor->shot();
    clock.advance(1000);
    EXPECT_EQ(refreshes, 2);

    chapter();
    // The chapter just made has a refresh pending on the clock; dispose drops it, and a second
    // dispose does nothing.
    monitor->dispose();
    monitor->dispose();
    chapter();
    clock.advance(5000);
    EXPECT_EQ(refreshes, 2);
}

// The monitor's last answer decides what makes it ask again: before any answer a local change
// doesn't, after false a finished upload of kind 2 does, and after true a local change does.
TEST_F(MonitorTest, TheSyncStateIsAskedAgainOnlyWhenItMayHaveChanged)
{
    QList<bool> answers;
    SyncStatusMonitor monitor(
        page, [&answers](bool synced) { answers << synced; }, clock);
    // Before the first answer a local change asks nothing.
    chapter();
    clock.advance(5000);
    settle();
    EXPECT_TRUE(answers.isEmpty());

    monitor.shot();
    clock.advance(0);
    // The answer comes from the worker, so moving the clock sends the question but doesn't bring
    // the answer with it.
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, QList<bool>({false}));

    // After "not synced" further local changes and a compaction ask nothing.
    chapter();
    progress([](SyncEvent &event) { event.onUploadStop(3); });
    clock.advance(5000);
    settle();
    EXPECT_EQ(answers.size(), 1);

    // A finished upload asks again.
    exec(QStringLiteral("UPDATE document SET change = 0"));
    // The update above clears the waiting changes, so the same question now has another answer,
    // true.
    progress([](SyncEvent &event) { event.onUploadStop(2); });
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.last(), true);

    // After "synced" a local change asks again; an engine change does not.
    post(DocumentStatus::modify, {}, false);
    clock.advance(5000);
    settle();
    EXPECT_EQ(answers.size(), 2);
    chapter();
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.last(), false);

    monitor.dispose();
    progress([](SyncEvent &event) { event.onUploadStop(1); });
    clock.advance(5000);
    settle();
    EXPECT_EQ(answers.size(), 3);
}

TEST_F(MonitorTest, AHiddenPageGetsOnlyTheNewestSequence)
{
    QList<std::int64_t> sequences;
    SequenceChangeMonitor monitor(
        page, [&sequences](std::int64_t sequence) { sequences << sequence; }, clock);
    page.setValue(false);
    // Both numbers are sent before the page shows; 6 replaces 5 instead of queueing behind it.
    progress([](SyncEvent &event) {
        event.onSequenceChange(5);
        event.onSequenceChange(6);
    });
    clock.advance(5000);
    EXPECT_TRUE(sequences.isEmpty());
    page.setValue(true);
    clock.advance(0);
    EXPECT_EQ(sequences, QList<std::int64_t>({6}));

    // The same sequence twice reaches the page once.
    progress([](SyncEvent &event) { event.onSequenceChange(6); });
    // The repeat of 6 gets its time on the clock before 7 is sent; otherwise 7 could replace it
    // and hide a second delivery.
    clock.advance(5000);
    progress([](SyncEvent &event) { event.onSequenceChange(7); });
    clock.advance(0);
    EXPECT_EQ(sequences, QList<std::int64_t>({6, 7}));

    monitor.dispose();
    progress([](SyncEvent &event) { event.onSequenceChange(8); });
    clock.advance(5000);
    EXPECT_EQ(sequences, QList<std::int64_t>({6, 7}));
}
