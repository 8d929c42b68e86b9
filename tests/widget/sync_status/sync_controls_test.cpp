/*
 * Checks what the user sees of saving and cloud sync: the save indicator, a tracker of one
 * chapter's state, the sync button and the list of items waiting for upload. The indicator tests
 * set statuses directly; the others use the program's sync manager with a worker and a book store.
 * There the tests hand sync reports to the manager's listeners themselves, and the tracker's delay
 * runs on a manual scheduler. Answers from the worker come later, so the tests wait for them or
 * rely on their order before checking that nothing changed.
 */
#include "model/sync_status/indicate_status_tracker.h"
#include "model/sync_status/sync_action_view_vm.h"
#include "model/sync_status/sync_cloud_model.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/manager/sync_manager.h"
#include "module/sync/sync_session_steps.h"
#include "module/write/sync/work/writer_sync.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/app/completer.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/toast/toasts.h"
#include "widget/sync_status/save_sync_indicator.h"
#include "widget/sync_status/sync_btn.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

struct BodyCase
{
    const char *name;
    IndicateStatus status;
    bool guest;
    QString first;
    QString second;
    bool error;
};

class SaveSyncIndicatorBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(SaveSyncIndicatorBodyTest, TellsTheSaveAndUploadState)
{
    const BodyCase &c = GetParam();
    const SaveSyncIndicator::Body body = SaveSyncIndicator::bodyOf(c.status, c.guest);
    EXPECT_EQ(body.first, c.first);
    EXPECT_EQ(body.second, c.second);
    // Checks that one of the two lines is marked as an error, not which one.
    EXPECT_EQ(body.firstError || body.secondError, c.error);
}

// For a guest the first line names the offline mode where a signed-in user reads that the upload
// is waiting; the second line depends on the save alone.
INSTANTIATE_TEST_SUITE_P(SaveSyncIndicator, SaveSyncIndicatorBodyTest,
    ::testing::Values(BodyCase {"synced", IndicateStatus::synced, false, "上传成功", "", false},
        BodyCase {"sync_success", IndicateStatus::syncSuccess, false, "上传成功", "", false},
        BodyCase {"sync_failure", IndicateStatus::syncFailure, false, "上传失败", "", true},
        BodyCase {"syncing", IndicateStatus::syncing, false, "正在上传", "内容已保存", false},
        BodyCase {"wait_save_signed_in", IndicateStatus::waitSave, false, "待上传", "等待保存...", false},
        BodyCase {"wait_save_guest", IndicateStatus::waitSave, true, "单机模式", "等待保存...", false},
        BodyCase {"wait_sync_guest", IndicateStatus::waitSync, true, "单机模式", "内容已保存", false},
        BodyCase {
            "save_failure_signed_in", IndicateStatus::saveFailure, false, "待上传", "内容保存失败", true},
        BodyCase {"save_failure_guest", IndicateStatus::saveFailure, true, "单机模式", "内容保存失败", true}),
    testkit::CaseName());

TEST(SaveSyncIndicator, ShowsSuccessOnceThenFadesAndStaysQuiet)
{
    SaveSyncIndicator indicator;
    EXPECT_FALSE(indicator.bodyShown()) << "a quiet start shows nothing";
    indicator.setStatus(IndicateStatus::syncing);
    EXPECT_EQ(indicator.firstLine(), "正在上传");
    EXPECT_EQ(indicator.secondLine(), "内容已保存");
    indicator.setStatus(IndicateStatus::syncSuccess);
    EXPECT_EQ(indicator.firstLine(), "上传成功");
    EXPECT_FALSE(indicator.fadingOut());
    // The move from success to synced starts the fade, and the text stays readable while it runs.
    indicator.setStatus(IndicateStatus::synced);
    EXPECT_EQ(indicator.firstLine(), "上传成功");
    EXPECT_TRUE(indicator.fadingOut());
    ASSERT_TRUE(waitUntil([&] { return !indicator.bodyShown(); }));
    // This synced follows no upload, so there is no success to announce.
    indicator.setStatus(IndicateStatus::synced);
    EXPECT_FALSE(indicator.bodyShown()) << "a later synced shows nothing";
}

// The controls over the program's sync manager with a real worker and book store.
class SyncControlsTest : public BookStoreFixture
{
protected:
    // The base fixture comes first because the book and the chapter are created in its store, and
    // the chapter needs the id of its book. The toast source outlives the test, so the connection
    // is tied to toastContext and ends with the fixture.
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        const std::int64_t bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, {})).id;
        chapterId = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    // Hands a report straight to the manager's listeners, so no real sync is needed. They have run
    // when this returns, which is why the tests can check the result on the next line.
    void report(TaskValue event) { syncManager().dispatchListenerEvent(event); }

    ChapterManager chapters {&clock};
    BookManager books {&clock};
    std::int64_t chapterId = 0;
    ManualScheduler scheduler;
    QObject toastContext;
    QStringList toasts;
};

TEST_F(SyncControlsTest, SaveStateOfADocumentFollowsSavesUploadsAndItsRecord)
{
    bool conflicted = false;
    // The tracker gets a function and not a value for the conflict, so flipping the flag later in
    // the test takes effect on the next report.
    IndicateStatusTracker tracker(
        chapterId, syncManager(), [&conflicted] { return conflicted; }, &scheduler);
    QStringList seen;
    QObject::connect(&tracker, &IndicateStatusTracker::statusChanged, &tracker,
        [&seen](IndicateStatus status) { seen << indicateStatusName(status); });
    EXPECT_EQ(tracker.status(), IndicateStatus::synced);

    // A change of the chapter made elsewhere reaches the tracker through the document watch.
    waitFor(chapters.modifyTitle(chapterId, QStringLiteral("改名")));
    ASSERT_TRUE(waitUntil([&] { return tracker.status() == IndicateStatus::waitSync; }));

    // An edit that is not yet saved outranks upload reports: the start below leaves the status at
    // waitSave. Only onSaved(true) lets an upload show as syncing.
    tracker.onEdited();
    report(TaskValue::array({"onUploadStart", 1}));
    EXPECT_EQ(tracker.status(), IndicateStatus::waitSave) << "an upload does not carry an unsaved text";
    tracker.onSaved(true);
    report(TaskValue::array({"onUploadStart", 3}));
    EXPECT_EQ(tracker.status(), IndicateStatus::waitSync) << "a compaction is no upload of the text";
    // The number in the report decides: 1 and 2 count as an upload of the text, while the 3 above
    // leaves the status alone.
    report(TaskValue::array({"onUploadStart", 2}));
    EXPECT_EQ(tracker.status(), IndicateStatus::syncing);
    report(TaskValue::array({"onSyncFail", "同步失败", "网络错误"}));
    EXPECT_EQ(tracker.status(), IndicateStatus::syncFailure);

    tracker.onSaved(true);
    report(TaskValue::array({"onUploadStart", 1}));
    ASSERT_EQ(tracker.status(), IndicateStatus::syncing);
    // The engine reports the record with nothing left to upload.
    DocumentClient record = waitFor(syncManager().getDocumentClient(chapterId)).value();
    // Only this copy is changed, not the stored record. A change of 0 while syncing is what turns
    // the status into success.
    record.change = 0;
    tracker.applyRecord(record);
    EXPECT_EQ(tracker.status(), IndicateStatus::syncSuccess);
    // Success is held for exactly 1000 on the manual scheduler: still there at 999, gone one step
    // later.
    scheduler.advance(999);
    EXPECT_EQ(tracker.status(), IndicateStatus::syncSuccess);
    scheduler.advance(1);
    EXPECT_EQ(tracker.status(), IndicateStatus::synced);

    tracker.onSaved(false);
    EXPECT_EQ(tracker.status(), IndicateStatus::saveFailure);
    tracker.onSaved(true);
    conflicted = true;
    report(TaskValue::array({"onUploadStart", 1}));
    EXPECT_EQ(tracker.status(), IndicateStatus::waitSync) << "a chapter in conflict does not upload";
    // The first signal is waitSync, so the initial synced status was not announced.
    EXPECT_EQ(seen.first(), "waitSync");
}

// Follows the button's view model through a changing link, one sync run, a press as guest and
// disposal. The model stops animating as soon as the run finishes, whereas the button keeps
// turning until its turn is complete, so the two are checked separately.
TEST_F(SyncControlsTest, SyncButtonFollowsThePushLinkAndTheSyncRuns)
{
    AppSyncBtn button(syncManager());
    SyncActionViewVm *vm = static_cast<SyncActionViewVm *>(button.baseVm());
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->builder(), SyncActionViewVm::Builder::Guest) << "the offline guest";
    syncManager().connectivity(false);
    EXPECT_EQ(vm->connected(), std::optional<bool>(false));
    syncManager().connectivity(true);
    EXPECT_EQ(vm->connected(), std::optional<bool>(true));

    // The cloud turns while a run lasts and completes its turn after the end.
    report(TaskValue::array({"onSyncStart"}));
    EXPECT_TRUE(vm->animating());
    EXPECT_TRUE(button.turning());
    report(TaskValue::array({"onSyncFinish"}));
    EXPECT_FALSE(vm->animating());
    EXPECT_TRUE(button.turning()) << "the current turn completes";
    ASSERT_TRUE(waitUntil([&] { return !button.turning(); }));

    // The guest never starts a sync from the button.
    waitFor(vm->trySync());
    // Comparing the whole list also shows that nothing earlier in this test raised a toast.
    EXPECT_EQ(toasts, QStringList({"当前是离线状态，请重新登录再云同步。"}));

    // Disposed: reports reach it no more.
    button.disposeState();
    report(TaskValue::array({"onSyncStart"}));
    EXPECT_FALSE(button.turning());
}

// The service side of a sync session whose checkout lasts until the test lets it end.
class HeldSessionSteps : public SyncSessionSteps
{
public:
    QCoro::Task<int> instant() override { co_return 1; }
    // The gate is passed by value into a lambda that captures nothing, so the coroutine keeps its
    // own copy for as long as it is suspended. The copy shares its result with the member, so
    // completing end lets the checkout go on.
    QCoro::Task<> checkout() override
    {
        auto waiting = [](Completer<bool> gate) -> QCoro::Task<> { co_await gate; };
        auto held = waiting(end);
        co_await std::move(held);
    }
    QCoro::Task<> compress() override { co_return; }

    Completer<bool> end; // completed on the worker
};

TEST_F(SyncControlsTest, SyncButtonAsksTheManagerWhetherARunIsGoingOn)
{
    // A run that began before the button was made: its start went by unheard, so only the answer
    // to the button's question can set the cloud turning.
    auto steps = std::make_shared<HeldSessionSteps>();
    // Keeps the unfinished task alive between the two worker calls. It is shared because both
    // lambdas use it, and optional because the task is created only on the worker.
    auto run = std::make_shared<std::optional<QCoro::Task<>>>();
    onWorker<void>([steps, run]() -> QCoro::Task<> {
        DocSyncClient &engine = WriterSync::instance().engine();
        // The steps must be in place before sync is called, or the run would not stop at the held
        // checkout. The task is stored and not awaited, so this worker call returns while the run
        // is still going on.
        engine.setSessionSteps(steps);
        run->emplace(engine.sync(false));
        co_return;
    });
    // Confirms that the run is being held before the button exists; otherwise a still button would
    // prove nothing.
    ASSERT_TRUE(waitFor(syncManager().isSyncing()));
    {
        // The inner scope destroys this button before the run is let go, so the later check starts
        // with a fresh one.
        AppSyncBtn button(syncManager());
        EXPECT_TRUE(waitUntil([&] { return button.turning(); })) << "the run going on was asked for";
    }
    // The gate is completed before the task is awaited; the other way round the wait would never
    // end. Once this call returns, the run is over on the worker as well.
    onWorker<void>([steps, run]() -> QCoro::Task<> {
        steps->end.complete(true);
        QCoro::Task<> running = std::move(**run);
        run->reset();
        co_await std::move(running);
    });
    ASSERT_FALSE(waitFor(syncManager().isSyncing()));

    // No run: the answer leaves the cloud still. The worker answers in order, so the button has its
    // answer once the test has the answer to the same question asked after it.
    AppSyncBtn button(syncManager());
    EXPECT_FALSE(waitFor(syncManager().isSyncing()));
    EXPECT_FALSE(button.turning());
}

// Loads the list once, then sends events and counts the refreshes each one causes, seen as changed
// signals. Counting needs a point at which all started refreshes have ended, which refreshesSince
// provides.
TEST_F(SyncControlsTest, SyncSpaceListsWhatWaitsForUploadAndRefreshesOnItsEvents)
{
    SyncCloudModel model(syncManager(), &scheduler);
    QSignalSpy changed(&model, &SyncCloudModel::changed);
    model.initState();
    waitFor(model.refresh());
    bool listed = false;
    // The list is searched and not compared as a whole, so other items waiting for upload do not
    // matter.
    for (const SyncCloudItemVo &item : model.unSyncList())
        listed = listed || (item.type == 14 && item.id == chapterId);
    EXPECT_TRUE(listed) << "the new chapter waits for its upload";
    EXPECT_EQ(model.cloudSequence(), 0);
    ASSERT_EQ(changed.size(), 1);

    // Each case pairs an event with the number of refreshes it must cause; a profile change is
    // expected to cause none.
    struct Case
    {
        const char *name;
        std::function<void()> event;
        int refreshes;
    } cases[] = {
        {"a new cloud sequence",
            [this] {
                report(TaskValue::array({"onSequenceChange", 7}));
            },
            1},
        {"a membership change", [] { EventBus::instance().send(EventMasterInfo(EventMasterInfo::member)); },
            1},
        {"a profile change", [] { EventBus::instance().send(EventMasterInfo(EventMasterInfo::profile)); }, 0},
    };
    // Every refresh the events so far started has ended once the events are delivered and one more
    // refresh, made after them, has ended with its read: the worker answers in order, and the
    // shared pool's reads are waited for and their results delivered. The extra one is not counted.
    const auto refreshesSince = [&](qsizetype before) {
        // Delivers queued events first, so that the refreshes they start come before the extra one
        // made next.
        QCoreApplication::sendPostedEvents();
        waitFor(model.refresh());
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::sendPostedEvents();
        // With one signal before the event, a refresh from the event and the extra one make three:
        // 3 - 1 - 1 = 1.
        return changed.size() - before - 1;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the event is sent, since its refresh could otherwise be missed in the
        // count.
        const qsizetype before = changed.size();
        c.event();
        EXPECT_EQ(refreshesSince(before), c.refreshes);
    }
    model.dispose();
    // A direct refresh still signals after dispose, and that one is subtracted, so 0 means the
    // report itself started nothing.
    const qsizetype disposed = changed.size();
    report(TaskValue::array({"onSequenceChange", 8}));
    EXPECT_EQ(refreshesSince(disposed), 0) << "nothing after dispose";
}

} // namespace
