/*
 * Drives the sync island with scripted reports and a manual clock, then checks which face, text,
 * question or visibility results. The tests share one pattern: report() feeds an event to the sync
 * manager, scheduler.advance() moves time, and shows(), a tooltip or isVisible() is compared with
 * the expected value. The sync manager and the static hooks outlive single scenarios, so
 * connectivity is put back up and hooks are cleared before other cases run. The offline tests add
 * a signed-in or signed-out account, a network that is up or down, and a life cycle that records
 * questions and returns a prepared answer.
 */
#include "module/sync/manager/sync_manager.h"
#include "module/write/master_stand_in.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/app_network.h"
#include "widget/sync_status/cloud_sync_float.h"
#include "widget/sync_status/sync_island.h"

#include <QCoreApplication>
#include <QHelpEvent>

#include <gtest/gtest.h>

namespace {

// The island over the program's sync manager; the worker's reports are delivered the way the bridge
// delivers them ("listener:" events), and the island's timers run on a manual clock.
class SyncIslandTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        // The push service is up unless a scenario says otherwise.
        syncManager().connectivity(true);
        // Built after connectivity is reported up, so a test starts from a connected state and a
        // scenario without a disconnect does not drift into the offline face.
        island = std::make_unique<SyncIslandModel>(syncManager(), &scheduler);
    }

    void TearDown() override
    {
        // The island was built over the sync manager and the scheduler, so it is destroyed before
        // the base fixture takes its own parts down.
        island.reset();
        BookStoreFixture::TearDown();
    }

    // The push service's state reaches listeners through the manager's connectivity, the rest as
    // the worker's "listener:" events.
    void report(const TaskValue &event)
    {
        // A connectivity event is unpacked to its boolean, while the other events are passed on
        // whole, with their name still at index 0.
        if (event.at(0) == "onServiceConnect")
            syncManager().connectivity(event.at(1).get<bool>());
        else
            syncManager().dispatchListenerEvent(event);
    }

    // What the island shows: "nothing", "offline", "error <title>", "progress <name> <detail>".
    QString shows() const
    {
        // An error is reduced to its title, so scenarios compare the second element of
        // "onSyncFail" and not its message; the tooltip test covers the message.
        switch (island->face()) {
        case SyncIslandModel::Face::Nothing:
            return QStringLiteral("nothing");
        case SyncIslandModel::Face::Offline:
            return QStringLiteral("offline");
        case SyncIslandModel::Face::Error:
            return QStringLiteral("error ") + island->errorTitle();
        case SyncIslandModel::Face::Progress:
            // progress() is dereferenced without a check, which relies on the Progress face having
            // progress data. The two-argument arg() fills both places in one pass, so a percent
            // sign in the name could not be taken for a placeholder.
            return QStringLiteral("progress %1 %2").arg(island->progress()->name, island->progress()->detail);
        }
        // Reached for a face outside the four cases; the empty string equals no expected text, so
        // such a step fails.
        return {};
    }

    // Declared before the island, which gets its address, so that it is destroyed after it.
    ManualScheduler scheduler;
    std::unique_ptr<SyncIslandModel> island;
};

// One step of a scenario: a report (or none) and then the clock moved by `after` ms.
struct Step
{
    TaskValue event;
    // Counted from the end of the previous step, not from the start of the scenario; 0 checks the
    // face directly after the report.
    qint64 after;
    QString shows;
};

// The steps pin the time limits from both sides. After a success the capsule is still there at
// 1999 ms and gone at 1999 + 1 = 2000 ms. A run is unseen after 1000 + 1000 ms but visible after
// 3333 ms. A lost push service is unseen at 2999 ms and shows as offline after 3400 ms. In the
// hold scenario the new run starts 1000 ms into the two seconds, and the following 5000 ms prove
// that the old hold no longer removes the capsule.
TEST_F(SyncIslandTest, ShowsWhatTheSyncRunsDo)
{
    // A null event marks a step that only lets time pass; the loop skips report() for it.
    const TaskValue none = nullptr;
    struct Scenario
    {
        const char *name;
        QList<Step> steps;
    } scenarios[] = {
        {"a quick run is never seen",
            {{TaskValue::array({"onSyncStart"}), 1000, "nothing"},
                {TaskValue::array({"onUploadStart", 1}), 1000, "nothing"},
                {TaskValue::array({"onSyncSuccess"}), 0, "nothing"}, {none, 5000, "nothing"}}},
        {"a long run shows until two seconds after its success",
            {{TaskValue::array({"onSyncStart"}), 3333, "progress 云同步 正在申请同步"},
                {TaskValue::array({"onUploadStart", 2}), 0, "progress 上传中… 正在准备数据"},
                {TaskValue::array({"onUploadCommit", 2}), 0, "progress 上传中… 正在保存数据"},
                {TaskValue::array({"onUploadStop", 2}), 0, "progress 上传成功 已同步到云端"},
                {TaskValue::array({"onSyncSuccess"}), 1999, "progress 上传成功 已同步到云端"},
                {none, 1, "nothing"}}},
        {"a failure shows before the capsule appeared and stays until the next run",
            {{TaskValue::array({"onSyncStart"}), 100, "nothing"},
                {TaskValue::array({"onSyncFail", "同步失败", "网络错误"}), 10000, "error 同步失败"},
                {TaskValue::array({"onSyncStart"}), 0, "nothing"}}},
        {"a failure without a run shows nothing",
            {{TaskValue::array({"onSyncFail", "同步失败", "网络错误"}), 0, "nothing"}}},
        {"a new run during the hold keeps its capsule at once",
            {{TaskValue::array({"onSyncStart"}), 4000, "progress 云同步 正在申请同步"},
                {TaskValue::array({"onSyncSuccess"}), 1000, "progress 云同步 正在申请同步"},
                {TaskValue::array({"onSyncStart"}), 0, "progress 云同步 正在申请同步"},
                {TaskValue::array({"onDownloadStart"}), 5000, "progress 下载中… 即将开始"}}},
        {"transfer sizes and a finished transfer",
            {{TaskValue::array({"onSyncStart"}), 3333, "progress 云同步 正在申请同步"},
                {TaskValue::array({"onSendProgress", 2048, 1024}), 0, "progress 云同步 1 K/2 K"},
                {TaskValue::array({"onSendProgress", 0, 0}), 0, "progress 云同步 传输完成"},
                {TaskValue::array({"onParseProgress", 4, 1}), 0, "progress 加载云端数据 当前进度：1/4"}}},
        {"the push service back within three seconds shows nothing",
            {{TaskValue::array({"onServiceConnect", false}), 2999, "nothing"},
                {TaskValue::array({"onServiceConnect", true}), 5000, "nothing"}}},
        {"offline overrides everything while it lasts",
            {{TaskValue::array({"onSyncStart"}), 0, "nothing"},
                {TaskValue::array({"onServiceConnect", false}), 3400, "offline"},
                {TaskValue::array({"onServiceConnect", true}), 0, "progress 云同步 正在申请同步"}}},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new island per scenario drops the faces and timers of the last one. The sync manager
        // stays the same, so a scenario that reports the push service down has to end with it up
        // again, as the two that do so here.
        island = std::make_unique<SyncIslandModel>(syncManager(), &scheduler);
        for (int i = 0; i < s.steps.size(); ++i) {
            const Step &step = s.steps.at(i);
            if (!step.event.is_null())
                report(step.event);
            // The report comes first and the clock second, so `after` measures the time since this
            // event, and the face is read at the end of that span.
            scheduler.advance(step.after);
            EXPECT_EQ(shows(), step.shows) << "step " << i;
        }
    }
}

TEST_F(SyncIslandTest, AConflictErrorLeadsStraightToTheSyncSpace)
{
    int opened = 0;
    SyncIslandModel::hooks().gotoSyncCloud = [&opened] { ++opened; };
    report(TaskValue::array({"onSyncStart"}));
    report(TaskValue::array({"onSyncFail", "章节多端冲突", "点击解决章节冲突"}));
    // The clock has not moved since the start of the run: an error appears without the delay that
    // holds back the progress capsule.
    ASSERT_EQ(shows(), "error 章节多端冲突");
    island->clickError();
    EXPECT_EQ(opened, 1);
    // The hook refers to this test's local counter, so it is cleared before that counter goes out
    // of scope.
    SyncIslandModel::hooks() = {};
}

// The platform's connection kind, as the offline-badge test sets it.
class IslandConnectivity : public ConnectivitySource
{
public:
    ConnectivityResult result = ConnectivityResult::none;
    // Reads `result` when asked, so a test can change the field between checks.
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return result; }
};

// A life cycle that records each question ("title|text|cancel|confirm") and gives the test's answer.
class IslandQuestions : public AppLifecycle
{
public:
    QStringList asked;
    // True stands for the confirm button, false for the cancel button, and an empty value for a
    // dismissal.
    std::optional<bool> answer;
    QCoro::Task<std::optional<bool>> showConfirm(
        QString title, QString content, QString cancel, QString confirm, bool) override
    {
        asked << QStringList {title, content, cancel, confirm}.join(QLatin1Char('|'));
        co_return answer;
    }
    // Records two parts instead of four, so a prompt shown in place of a confirmation would not
    // match an expected question.
    QCoro::Task<std::optional<bool>> showPrompt(QString title, QString content, QString, bool) override
    {
        asked << title + QLatin1Char('|') + content;
        co_return answer;
    }
};

struct OfflineClick
{
    const char *name;
    bool signedIn;
    bool networkUp;
    // False is a choice of its own, not a dismissal: for the paused question it is the button that
    // reconnects, while an empty value leads nowhere.
    std::optional<bool> answer;
    QString asked;
    QString leadsTo; // "login", "space", "reconnect" or empty
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const OfflineClick &c, std::ostream *os)
{
    *os << c.name;
}

// The three questions use the "title|text|cancel|confirm" form that showConfirm() records, so the
// third part belongs to the answer false and the fourth to true.
const QString kStoppedQuestion
    = QStringLiteral("云同步已停止|当前是离线状态，请重新登录再云同步。|离线使用|重新登录");
const QString kOfflineQuestion
    = QStringLiteral("云同步已离线|当前网络不可用，请检查您的网络设置。|知道了|同步空间");
const QString kPausedQuestion = QStringLiteral(
    "云同步已暂停|当前未连接同步服务，无法自动云同步上传，您可以前往同步空间点击“云朵”手动同步。\n"
    "如果长时间无法恢复，请联系客服反馈问题。|重新连接|同步空间");

// WithParamInterface is added on its own because SyncIslandTest already brings the GoogleTest base
// class. The plain TEST_F on this fixture has no parameter and must not call GetParam().
class SyncIslandOfflineTest
    : public SyncIslandTest
    , public ::testing::WithParamInterface<OfflineClick>
{
protected:
    void TearDown() override
    {
        SyncIslandModel::hooks() = {};
        // The fixture owns the questions object, so it is withdrawn as the current life cycle
        // before the fixture is destroyed.
        clearAppLifecycle(&questions);
        account.release();
        SyncIslandTest::TearDown();
    }

    // The account, signed in or not, and the platform's network, up or down, as the badge finds them.
    void arrange(bool signedIn, bool networkUp)
    {
        account.makeCurrent(dataDir, 77, signedIn);
        // Set before the network object is built and starts listening, so that its first check
        // already finds the wanted state.
        connectivity.result = networkUp ? ConnectivityResult::wifi : ConnectivityResult::none;
        network = std::make_unique<AppNetwork>(&connectivity, scheduler);
        waitFor(network->listen());
        // The clock is moved by the settle delay before the state is read; the assertion then
        // confirms that the network really reports what the case asked for.
        scheduler.advance(AppNetwork::settleDelay.count());
        ASSERT_EQ(network->isDisconnectedNow(), !networkUp);
    }

    MasterStandIn account;
    IslandQuestions questions;
    IslandConnectivity connectivity;
    // Declared after `connectivity`, whose address it receives, so it is destroyed first.
    std::unique_ptr<AppNetwork> network;
};

// The offline badge asks why sync stopped: the account is not signed in, the network is down, or
// only the push service is away; each answer leads where its button says, a dismissal nowhere. The
// island hides while the question is open and shows again afterwards.
TEST_P(SyncIslandOfflineTest, TheBadgeAsksWhySyncStopped)
{
    const OfflineClick &c = GetParam();
    // arrange() creates the network, so it has to run before useNetwork() takes the pointer.
    arrange(c.signedIn, c.networkUp);
    island->useNetwork(network.get());

    questions.answer = c.answer;
    setAppLifecycle(&questions);
    QStringList led;
    SyncIslandModel::hooks().gotoLogin = [&led] { led << QStringLiteral("login"); };
    SyncIslandModel::hooks().gotoSyncCloud = [&led] { led << QStringLiteral("space"); };
    SyncIslandModel::hooks().reconnect = [&led] { led << QStringLiteral("reconnect"); };
    QStringList shown;

    // The click is made directly on the model without first driving it to the offline face, so the
    // question depends on the account and the network alone.
    island->clickOffline([&] { shown << QStringLiteral("hide"); }, [&] { shown << QStringLiteral("show"); });
    // The question is answered through a coroutine, so the test waits for both callbacks; "show"
    // is the second, which makes a size of 2 the end of the exchange.
    EXPECT_TRUE(waitUntil([&shown] { return shown.size() == 2; }));

    EXPECT_EQ(questions.asked, QStringList {c.asked});
    EXPECT_EQ(shown, (QStringList {QStringLiteral("hide"), QStringLiteral("show")}));
    // An empty target must become an empty list, because a list holding one empty string would not
    // equal a `led` that nothing was added to.
    EXPECT_EQ(led, c.leadsTo.isEmpty() ? QStringList {} : QStringList {c.leadsTo});
    // Destroyed while the lists that its callbacks write to are still in scope.
    island.reset();
}

INSTANTIATE_TEST_SUITE_P(Offline, SyncIslandOfflineTest,
    ::testing::Values(OfflineClick {"signed_out_signs_in", false, true, true, kStoppedQuestion, "login"},
        OfflineClick {"signed_out_stays_offline", false, true, std::nullopt, kStoppedQuestion, ""},
        OfflineClick {"network_down_opens_the_space", true, false, true, kOfflineQuestion, "space"},
        OfflineClick {"network_down_understood", true, false, false, kOfflineQuestion, ""},
        OfflineClick {"push_away_opens_the_space", true, true, true, kPausedQuestion, "space"},
        OfflineClick {"push_away_reconnects", true, true, false, kPausedQuestion, "reconnect"},
        OfflineClick {"push_away_dismissed", true, true, std::nullopt, kPausedQuestion, ""}),
    testkit::CaseName());

// The offline badge's tooltip says why sync stopped, and, when only the push connection is away,
// why that is.
TEST_F(SyncIslandOfflineTest, TheBadgesTooltipSaysWhySyncStopped)
{
    // The signed-out case sets a push failure as well, yet expects the title alone: the reason is
    // added just for the paused state, and there only when it is not empty.
    const struct
    {
        const char *name;
        bool signedIn;
        bool networkUp;
        QString pushFailure;
        QString tip;
    } cases[] = {
        {"signed_out", false, true, QStringLiteral("推送连接失败：TLS握手失败"),
            QStringLiteral("云同步已停止")},
        {"network_down", true, false, QString(), QStringLiteral("云同步已离线")},
        {"push_refused_tls", true, true, QStringLiteral("推送连接失败：TLS握手失败"),
            QStringLiteral("云同步已暂停\n推送连接失败：TLS握手失败")},
        {"push_reason_unknown", true, true, QString(), QStringLiteral("云同步已暂停")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.signedIn, c.networkUp);
        SyncIslandModel::hooks().pushFailure = [&c] { return c.pushFailure; };
        // Each case gets its own badge, destroyed at the end of the pass, before the next
        // arrange() replaces the network it was pointed at.
        SyncIsland badge(syncManager(), &scheduler);
        badge.model()->useNetwork(network.get());
        report(TaskValue::array({"onServiceConnect", false}));
        scheduler.advance(3400);
        ASSERT_EQ(badge.model()->face(), SyncIslandModel::Face::Offline);
        // Read when the tooltip is asked for: the reason may have changed since the badge came.
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), QPoint(4, 4));
        // sendEvent() delivers before it returns, so the refreshed tooltip can be read on the next
        // line.
        QCoreApplication::sendEvent(&badge, &ask);
        EXPECT_EQ(badge.toolTip(), c.tip);
        // The manager is shared by the cases, so the push service is reported up again before the
        // next badge is built.
        report(TaskValue::array({"onServiceConnect", true}));
        account.release();
    }
}

// The capsule cuts a long text; its tooltip and its description for assistive tools hold it whole.
TEST_F(SyncIslandTest, TheCapsulesTooltipHoldsTheWholeText)
{
    SyncIsland capsule(syncManager(), &scheduler);
    EXPECT_EQ(capsule.toolTip(), QString()) << "nothing shown, nothing told";
    report(TaskValue::array({"onSyncStart"}));
    scheduler.advance(SyncIslandModel::capsuleDelay.count());
    EXPECT_EQ(capsule.toolTip(), QStringLiteral("云同步\n正在申请同步"));
    // Forty extra characters make the message long, so an expected tooltip with the full text
    // shows that nothing was cut.
    const QString message = QStringLiteral("上传错误：服务器拒绝连接，") + QString(40, QChar(0x5B57));
    report(TaskValue::array({"onSyncFail", "同步异常", message.toStdString()}));
    ASSERT_EQ(capsule.model()->face(), SyncIslandModel::Face::Error);
    EXPECT_EQ(capsule.toolTip(), QStringLiteral("同步异常\n") + message);
    EXPECT_EQ(capsule.accessibleDescription(), capsule.toolTip());
}

TEST_F(SyncIslandTest, TheFloatingElementShowsLateAndHidesAtOnce)
{
    QWidget window;
    window.resize(1036, 729);
    window.show();
    // Clears an element that may be left from before, since a second init keeps the existing
    // island and would not attach it to this window.
    disposeCloudSyncFloat();
    initCloudSyncFloat(&window, syncManager(), &scheduler);
    SyncIsland *first = cloudSyncIsland();
    ASSERT_NE(first, nullptr);
    // Centred in the window: half of what remains of its 1036 pixels beside the capsule.
    EXPECT_EQ(first->x(), (1036 - SyncIsland::capsuleWidth) / 2);
    initCloudSyncFloat(&window, syncManager(), &scheduler);
    EXPECT_EQ(cloudSyncIsland(), first) << "at most one";

    // The cases run in order and each continues from the state and clock of the one before. "Then
    // shows" adds 1 ms to the earlier 299 to reach 300, and the last case relies on the island
    // having been left hidden.
    struct Case
    {
        const char *name;
        std::function<void()> act;
        bool visible;
    } cases[] = {
        {"hide at once", [] { hideCloudSyncFloat(); }, false},
        {"show waits 300 ms",
            [&] {
                showCloudSyncFloat();
                scheduler.advance(299);
            },
            false},
        {"then shows", [&] { scheduler.advance(1); }, true},
        {"show then hide within 300 ms stays hidden",
            [&] {
                hideCloudSyncFloat();
                showCloudSyncFloat();
                scheduler.advance(100);
                hideCloudSyncFloat();
                // 100 + 500 = 600 ms pass after the show, well over its 300 ms, so a show that the
                // hide had not cancelled would be seen here.
                scheduler.advance(500);
            },
            false},
        {"the first of two shows counts",
            [&] {
                showCloudSyncFloat();
                scheduler.advance(200);
                showCloudSyncFloat();
                // 200 + 100 = 300 ms after the first show. If the second had restarted the wait,
                // the island would still be hidden for another 200 ms.
                scheduler.advance(100);
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(first->isVisible(), c.visible);
    }
    // A page opened over the window afterwards stays under the island.
    auto *page = new QWidget(&window);
    page->setGeometry(window.rect());
    page->show();
    // Lets pending events run before the order is read, so that the island can react to the new
    // page.
    QCoreApplication::processEvents();
    // Qt keeps sibling widgets in stacking order with the topmost last. The new page was appended
    // at the end, so the island has to have been raised again to be last.
    EXPECT_EQ(window.children().constLast(), first) << "the island stays on top";
    disposeCloudSyncFloat();
    EXPECT_EQ(cloudSyncIsland(), nullptr);
    // Disposing with no island left has to be harmless, which the call at the start of this test
    // also relies on.
    disposeCloudSyncFloat();
}

// A click on the floating island's offline badge hides it while the question is open (without a
// life cycle there is none) and shows it again the usual 300 ms later.
TEST_F(SyncIslandTest, TheOfflineBadgeHidesTheFloatingElementForItsQuestion)
{
    QWidget window;
    window.resize(1036, 729);
    window.show();
    disposeCloudSyncFloat();
    initCloudSyncFloat(&window, syncManager(), &scheduler);
    SyncIsland *floating = cloudSyncIsland();
    ASSERT_NE(floating, nullptr);
    report(TaskValue::array({"onServiceConnect", false}));
    scheduler.advance(3400);
    ASSERT_EQ(floating->model()->face(), SyncIslandModel::Face::Offline);
    ASSERT_TRUE(floating->isVisible());
    floating->click();
    // The way back goes through the delayed show, so the badge is still hidden right after the
    // click and returns once the clock has moved 300 ms.
    EXPECT_FALSE(floating->isVisible());
    scheduler.advance(300);
    EXPECT_TRUE(floating->isVisible());
    disposeCloudSyncFloat();
}

} // namespace
