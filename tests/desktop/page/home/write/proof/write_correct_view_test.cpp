/*
 * Drives the proof-reading panel of a real writing page against a loopback server that plays the
 * writer service. A test scripts the JSON for the config, commit, acquire and cancel paths, opens
 * a chapter with the panel, confirms the price and then changes the acquire answer to move the
 * polled job along. Labels, editor marks, toasts and the number of requests received show the
 * outcome. The server is shared by the whole run, so scripted answers and request counts carry
 * over from one test to the next, and tests compare counts with a baseline taken beforehand.
 */
#include "data/api/api_wrapper.h"
#include "data/api/memory_account.h"
#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/proof/correcting_view.h"
#include "desktop/page/home/write/proof/write_correct_view.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "module/editor/editor_editable_text_state.h"
#include "module/write/corrector.h"
#include "testkit/app_service/loopback_server.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/window_fixture.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const std::string configPath = "/writer/correct/config";
const std::string commitPath = "/writer/correct/commit";
const std::string acquirePath = "/writer/correct/acquire";
const std::string cancelPath = "/writer/correct/cancel";

// The writer service's proof-reading calls, answered by a loopback server that the program's
// client talks to for the whole run.
struct ProofService
{
    // The panel polls every second: idle connections outlive the poll (the service is never stopped).
    LoopbackServer server {5};
    MemoryAccount account;
    QTemporaryDir cache;

    // Builds the service on first use and hands back the same object afterwards. It is allocated
    // once and kept, because the installed setup refers to its server, account and cache directory
    // for as long as the client may ask for them.
    static ProofService &instance()
    {
        static ProofService *service = [] {
            auto *made = new ProofService;
            made->account.tokenValue = QString(60, QLatin1Char('T'));
            made->account.sTokenValue = QStringLiteral("short-1");
            ApiWrapper::installSetup([made] {
                ApiSetup setup;
                setup.appHost = made->server.base();
                setup.syncHost = made->server.base();
                setup.device = QStringLiteral("3:120:device-1");
                setup.cacheDir = made->cache.path();
                // The client gets a pointer to the account inside the service, so the two must
                // share a lifetime.
                setup.account = &made->account;
                setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
                setup.signWindow = 60000;
                setup.signRc = QStringLiteral("RC");
                setup.signSr = QStringLiteral("SR");
                setup.signCc = QStringLiteral("CC");
                setup.signSc = QStringLiteral("SC");
                return setup;
            });
            return made;
        }();
        return *service;
    }
};

class ProofPanelTest : public WritePageTest
{
protected:
    using Page = std::unique_ptr<WritePage, ClosePage>;

    void SetUp() override
    {
        WritePageTest::SetUp();
        // The price is remembered between panels. Forgetting it makes the next panel ask the
        // server again, so a failing answer left by an earlier test cannot decide this one.
        Corrector::forgetConfig();
        server().answerJson(configPath, R"({"code":200,"data":{"ling":10}})");
    }

    static LoopbackServer &server() { return ProofService::instance().server; }
    // Counts every request received on the path since the server started, including those of
    // earlier tests. Compare it with a value read before the action.
    static std::size_t count(const std::string &path) { return server().receivedAt(path).size(); }

    // The page on a chapter of the text with the proof-reading panel shown and its price known.
    Page openPanel(const QString &text)
    {
        // The chapter must exist before the page opens on it. The checks here are EXPECT rather
        // than ASSERT because a fatal assertion can only return from a void function; callers
        // therefore assert the panel themselves.
        const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), text);
        Page page = openPage(chapterId);
        EXPECT_TRUE(shows(*page, chapterId));
        page->vm()->showPanel(PanelName::correct);
        EXPECT_NE(page->correctView(), nullptr);
        if (page->correctView()) {
            // The price arrives from the server asynchronously, and the cost label and the
            // confirmation text depend on it.
            EXPECT_TRUE(waitUntil([&] { return !page->correctView()->calculating(); }));
        }
        return page;
    }

    // "开始纠错" and the price confirmed.
    void start(WriteCorrectView *panel)
    {
        // startCorrect stays suspended until the dialog is answered, so it is detached; waiting
        // for it here would block before the dialog could be confirmed. The commit and acquire
        // answers must already be scripted when this helper is called.
        detachLogged(panel->startCorrect(), QStringLiteral("test.start"));
        auto *confirm = openDialogIn<ConfirmDialog>(window.window);
        ASSERT_NE(confirm, nullptr);
        // The dialog has to name the same price as the panel, so the user agrees to the figure
        // that was shown.
        EXPECT_TRUE(confirm->contentLabel()->text().contains(
            QStringLiteral("消耗") + panel->costText() + QStringLiteral("灵石")));
        confirm->onConfirm();
        // The correcting view replaces the overview once the commit has been accepted, so its
        // presence tells that the job has started. A refused commit never gets here, which is why
        // the failure test confirms the dialog by itself.
        ASSERT_TRUE(waitUntil([&] { return panel->correctingView() != nullptr; }));
    }

    static EditorEditableTextState *marks(WritePage &page)
    {
        return page.editController()->magicController();
    }

    TestWindow window; // where the confirmation opens
};

TEST_F(ProofPanelTest, TheOverviewShowsWordsPriceAndBalanceAndFollowsTheText)
{
    // One word past a thousand starts a second one: 2 x 10 = 20. The balance is 0, so the recharge
    // button has to show.
    Page page = openPanel(QString(1001, QChar(u'字')));
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->wordsLabel()->text(), QStringLiteral("当前字数：1001字"));
    EXPECT_EQ(panel->costLabel()->text(), QStringLiteral("消耗灵石：20"));
    EXPECT_EQ(panel->memberLabel()->text(), QStringLiteral("您是普通会员，需排队等待纠错"));
    EXPECT_EQ(panel->balanceLabel()->text(), QStringLiteral("余额：0灵石"));
    EXPECT_FALSE(panel->rechargeButton()->isHidden()) << "the balance is below the price";
    EXPECT_EQ(page->centerArea()->bottomPanel()->height(), WriteCorrectView::overviewHeight);

    // Removing one character brings the text to exactly 1000, a single started thousand, and the
    // price falls to 10. The labels follow after a delay, hence the wait.
    page->editController()->deleteContent(0, 1);
    EXPECT_TRUE(waitUntil([&] { return panel->costLabel()->text() == QStringLiteral("消耗灵石：10"); }))
        << "a thousand words cost the price once";
    EXPECT_EQ(panel->wordsLabel()->text(), QStringLiteral("当前字数：1000字"));

    // The remembered price is dropped first, otherwise the next edit would be priced from it and
    // the failing answer would never be requested. The edit then triggers the new calculation.
    Corrector::forgetConfig();
    server().answerJson(configPath, R"({"code":500,"desc":"服务繁忙"})");
    page->editController()->deleteContent(0, 1);
    EXPECT_TRUE(
        waitUntil([&] { return panel->costLabel()->text() == QStringLiteral("消耗灵石：服务繁忙"); }));
    const std::size_t commits = count(commitPath);
    // Can be awaited directly: with no known price the call ends in a toast and opens no
    // confirmation.
    waitFor(panel->startCorrect());
    EXPECT_EQ(toasts.last(), QStringLiteral("服务繁忙")) << "nothing is spent on an unknown price";
    EXPECT_EQ(count(commitPath), commits);

    waitFor(page->vm()->hidePanel(PanelName::correct));
    EXPECT_EQ(page->correctView(), nullptr);
}

TEST_F(ProofPanelTest, AnEmptyChapterIsNotSent)
{
    Page page = openPanel(QString());
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    const std::size_t commits = count(commitPath);
    // The empty text is refused before the price question, so the call finishes by itself and can
    // be awaited.
    waitFor(panel->startCorrect());
    EXPECT_EQ(toasts.last(), QStringLiteral("请先添加章节内容"));
    EXPECT_EQ(count(commitPath), commits);
    EXPECT_EQ(panel->correctingView(), nullptr);
}

TEST_F(ProofPanelTest, NothingIsSpentUnlessThePriceIsConfirmed)
{
    Page page = openPanel(QStringLiteral("他门走了"));
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    const std::size_t commits = count(commitPath);
    detachLogged(panel->startCorrect(), QStringLiteral("test.start"));
    auto *confirm = openDialogIn<ConfirmDialog>(window.window);
    ASSERT_NE(confirm, nullptr);
    // Four characters are one started thousand, so the price is 10.
    EXPECT_EQ(confirm->contentLabel()->text(), QStringLiteral("本次纠错将消耗10灵石，确定开始吗？"));
    confirm->onCancel();
    // Gives a commit sent by mistake time to reach the server before the count is compared.
    settleEvents(100);
    EXPECT_EQ(count(commitPath), commits);
    EXPECT_EQ(panel->correctingView(), nullptr) << "the overview stays";
    // A negative progress means that no job exists; 0 and above belong to a started one.
    EXPECT_LT(panel->corrector()->progress(), 0);
}

// A job through the queue, the progress and the result bar; the suggestions change the text at their
// UTF-16 ranges, and one whose text was edited afterwards is gone.
TEST_F(ProofPanelTest, AJobQueuesRunsAndItsSuggestionsAreAppliedWhereTheyBelong)
{
    const QString text = QStringLiteral("😀他门说话的声音很大");
    Page page = openPanel(text);
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    EditController *editor = page->editController();
    // Both answers are in place before the start, because confirming sends the commit and polling
    // follows with the ticket it returned.
    server().answerJson(commitPath, R"({"code":200,"data":{"queuing":3,"ticket":"t1"}})");
    server().answerJson(acquirePath, R"({"code":200,"data":{"queuing":3,"progress":0,"corrects":[]}})");
    start(panel);
    CorrectingView *result = panel->correctingView();
    EXPECT_EQ(result->queueText(), QStringLiteral("正在排队，当前等待：3"));
    EXPECT_TRUE(waitUntil([&] { return !editor->isEditable(); })) << "the text is locked while the job runs";

    // Replacing the scripted answer is how the job advances: the next poll picks it up. 0.37 is
    // shown as 35%, and position 3 is 门, after the two units of the emoji and 他.
    server().answerJson(acquirePath,
        R"({"code":200,"data":{"queuing":0,"progress":0.37,"corrects":[)"
        R"({"origin":"门","correct":"们","position":3,"operation":1,"explain":"错别字"}]}})");
    EXPECT_TRUE(
        waitUntil([&] { return result->progressText() == QStringLiteral("正在纠错，当前进度：35%"); }));
    EXPECT_EQ(result->foundText(), QStringLiteral("发现错误数：1"));

    // This answer holds only two suggestions, yet the total becomes 3: findings from successive
    // polls add up rather than replace each other. Position 9 is 很, and position 11 is the end of
    // the text, so the addition is attached to 大 at 10-11.
    server().answerJson(acquirePath,
        R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[)"
        R"({"origin":"很","correct":"","position":9,"operation":2},)"
        R"({"origin":"","correct":"。","position":11,"operation":4}]}})");
    EXPECT_TRUE(
        waitUntil([&] { return result->messageText() == QStringLiteral("纠错完成，当前错误数：3"); }));
    EXPECT_EQ(result->counterText(), QStringLiteral("3"));
    EXPECT_TRUE(waitUntil([&] { return editor->isEditable(); })) << "editable again once done";
    // The result bar has its own height, different from the overview's, and the page takes it over
    // only after the job is done.
    EXPECT_TRUE(waitUntil(
        [&] { return page->centerArea()->bottomPanel()->height() == WriteCorrectView::resultHeight; }));
    EXPECT_FALSE(result->acceptButton()->isEnabled()) << "nothing focused";
    // One mark in the editor per suggestion. The test indexes the list below, so a wrong size has
    // to stop it.
    ASSERT_EQ(marks(*page)->magics().size(), 3);

    // Focusing a mark is what selects a suggestion: the counter changes from the total to "1/3",
    // the message describes that suggestion, and the buttons become usable.
    marks(*page)->magicFocus(marks(*page)->magics()[0]);
    EXPECT_TRUE(waitUntil([&] { return result->counterText() == QStringLiteral("1/3"); }));
    EXPECT_EQ(result->messageText(), QStringLiteral("错别字，请考虑将“门”替换为“们”"));
    ASSERT_TRUE(result->acceptButton()->isEnabled());
    result->acceptButton()->click();
    EXPECT_EQ(editor->getContent(), QStringLiteral("😀他们说话的声音很大")) << "exactly the marked character";
    // An accepted suggestion leaves the list, so the count drops from 3 to 2 and the general
    // message returns.
    EXPECT_EQ(result->messageText(), QStringLiteral("纠错完成，当前错误数：2"));

    // The author rewrites the word a suggestion was about: that suggestion no longer applies.
    editor->insertContent(QStringLiteral("真"), 9, 10);
    EXPECT_TRUE(waitUntil([&] { return marks(*page)->magics().size() == 1; }));
    EXPECT_EQ(editor->getContent(), QStringLiteral("😀他们说话的声音真大"));

    // Text typed before the last suggestion moves it along.
    editor->insertContent(QStringLiteral("啊"), 0, 0);
    marks(*page)->magicFocus(marks(*page)->magics()[0]);
    EXPECT_TRUE(
        waitUntil([&] { return result->messageText() == QStringLiteral("请考虑在“大”后面添加“。”"); }));
    result->acceptButton()->click();
    EXPECT_EQ(editor->getContent(), QStringLiteral("啊😀他们说话的声音真大。"));
    // The last message is "all corrected", not "none found", although one of the three suggestions
    // was edited away rather than accepted.
    EXPECT_EQ(result->messageText(), QStringLiteral("恭喜你，错误已全部修改"));
    EXPECT_EQ(result->counterText(), QStringLiteral("0"));

    waitFor(page->vm()->hidePanel(PanelName::correct));
    EXPECT_EQ(page->correctView(), nullptr);
    // Closing the panel also clears its marks from the editor, which outlives it.
    EXPECT_TRUE(marks(*page)->magics().isEmpty());
}

TEST_F(ProofPanelTest, IgnoringLeavesTheTextAndAJobWithoutFindingsSaysSo)
{
    const QString text = QStringLiteral("他门走了");
    Page page = openPanel(text);
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    server().answerJson(commitPath, R"({"code":200,"data":{"queuing":0,"ticket":"t2"}})");
    server().answerJson(acquirePath,
        R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[)"
        R"({"origin":"他门","correct":"他们","position":0,"operation":1}]}})");
    start(panel);
    CorrectingView *result = panel->correctingView();
    // The caret at the start of the text lies in the mark, which the editor focuses at once.
    ASSERT_TRUE(
        waitUntil([&] { return panel->corrector()->progress() == 1 && marks(*page)->magics().size() == 1; }));
    marks(*page)->magicFocus(marks(*page)->magics()[0]);
    ASSERT_TRUE(waitUntil([&] { return result->ignoreButton()->isEnabled(); }));
    result->ignoreButton()->click();
    // Ignoring takes the suggestion off the list without touching the text. The job had found
    // something, so an empty list reads "all corrected" here as well.
    EXPECT_EQ(page->editController()->getContent(), text);
    EXPECT_EQ(result->messageText(), QStringLiteral("恭喜你，错误已全部修改"));

    // Opened again, a job that finds nothing.
    waitFor(page->vm()->hidePanel(PanelName::correct));
    server().answerJson(commitPath, R"({"code":200,"data":{"queuing":0,"ticket":"t3"}})");
    server().answerJson(acquirePath, R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[]}})");
    page->vm()->showPanel(PanelName::correct);
    // Closing ended the first panel, so its pointer is dead and has to be fetched again, and the
    // new panel calculates its price afresh.
    panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !panel->calculating(); }));
    start(panel);
    // Here the list was empty from the start, which selects the other wording of a zero count.
    EXPECT_TRUE(waitUntil(
        [&] { return panel->correctingView()->messageText() == QStringLiteral("恭喜你，未发现错误"); }));
}

TEST_F(ProofPanelTest, AnotherChapterAfterTheStartClosesThePanelAndCancelsTheJob)
{
    Page page = openPanel(QStringLiteral("第一章的正文"));
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    // Created before the job starts, so the later switch is the only thing that happens to the
    // page while the job is queued.
    const std::int64_t other = createChapter(QStringLiteral("第二章"), QStringLiteral("另一章"));
    server().answerJson(commitPath, R"({"code":200,"data":{"queuing":2,"ticket":"t4"}})");
    server().answerJson(acquirePath, R"({"code":200,"data":{"queuing":2,"progress":0,"corrects":[]}})");
    // Read before the start, so the cancel request of this job raises the count above it.
    const std::size_t cancels = count(cancelPath);
    start(panel);

    EXPECT_TRUE(waitFor(page->vm()->openChapter(0, other)));
    // From here on the old panel is gone and its pointer must not be used; the rest is checked
    // through the page.
    EXPECT_TRUE(waitUntil([&] { return page->correctView() == nullptr; }));
    EXPECT_FALSE(page->vm()->flags().correctMode);
    EXPECT_TRUE(waitUntil([&] { return count(cancelPath) > cancels; })) << "the running job is cancelled";
    // The lock belonged to the job, so the new chapter must not inherit it.
    EXPECT_TRUE(waitUntil([&] { return page->editController()->isEditable(); }));
}

TEST_F(ProofPanelTest, AFailureAfterConfirmingIsToldAndTheOverviewComesBack)
{
    // The two rows fail on either side of the commit: one before a job exists, the other while it
    // is being polled with the text locked. Both must end in the same state, the open overview
    // with an editable text.
    struct Case
    {
        const char *name;
        std::string commit;
        bool failsWhilePolling;
        QString toast;
    };
    const Case cases[] = {
        {"the commit is refused", R"({"code":500,"desc":"灵石余额不足"})", false,
            QStringLiteral("灵石余额不足")},
        {"polling fails mid-run", R"({"code":200,"data":{"queuing":0,"ticket":"t8"}})", true,
            QStringLiteral("纠错出错，纠错服务异常")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page page = openPanel(QStringLiteral("他门走了很远"));
        WriteCorrectView *panel = page->correctView();
        ASSERT_NE(panel, nullptr);
        server().answerJson(commitPath, c.commit);
        server().answerJson(acquirePath, R"({"code":200,"data":{"queuing":0,"progress":0.3,"corrects":[]}})");
        // The toasts are searched as a whole below, so those of the previous row are removed
        // first.
        toasts.clear();
        detachLogged(panel->startCorrect(), QStringLiteral("test.start"));
        auto *confirm = openDialogIn<ConfirmDialog>(window.window);
        ASSERT_NE(confirm, nullptr);
        confirm->onConfirm();
        if (c.failsWhilePolling) {
            // Waits until a poll has delivered 0.3 before the answer is switched to a failure.
            // Switching earlier could fail the job before it was seen running and locking the
            // text.
            ASSERT_TRUE(waitUntil([&] { return panel->corrector()->progress() > 0; }));
            EXPECT_FALSE(page->editController()->isEditable());
            server().answerJson(acquirePath, R"({"code":500,"desc":"纠错服务异常"})");
        }
        // A refused commit shows the server's own words, while a failed poll puts "纠错出错，" before
        // them. On failure the toasts heard so far are printed.
        ASSERT_TRUE(waitUntil([&] { return toasts.contains(c.toast); })) << toasts.join('|').toStdString();
        EXPECT_TRUE(waitUntil([&] { return panel->correctingView() == nullptr; })) << "the overview is back";
        EXPECT_LT(panel->corrector()->progress(), 0);
        EXPECT_EQ(panel->wordsLabel()->text(), QStringLiteral("当前字数：6字"));
        EXPECT_TRUE(page->editController()->isEditable());
        // The same object as before: the failure swaps the view inside the panel and does not
        // rebuild the panel.
        EXPECT_EQ(page->correctView(), panel) << "the panel stays open";
    }
}

// The find bar and the quick-input strip put a started proof-read aside: the paid job runs on and its
// results are there when the panel comes back.
TEST_F(ProofPanelTest, ARunningJobSurvivesTheFindBarAndTheQuickInputStrip)
{
    struct Case
    {
        const char *name;
        std::function<void(WritePageVm *)> open;
    };
    // The two ways of putting another strip in the panel's place, by the toggle of the find bar
    // and by showing a different panel.
    const Case cases[] = {
        {"the find key", [](WritePageVm *vm) { vm->toggleFindPanel(); }},
        {"the quick-input strip", [](WritePageVm *vm) { vm->showPanel(PanelName::quickInput); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page page = openPanel(QStringLiteral("他门走了"));
        // Guarded, because the test has to tell a panel that is only out of sight from one that
        // was destroyed; the page answers null in both cases.
        QPointer<WriteCorrectView> panel = page->correctView();
        ASSERT_NE(panel, nullptr);
        server().answerJson(commitPath, R"({"code":200,"data":{"queuing":0,"ticket":"t5"}})");
        server().answerJson(acquirePath, R"({"code":200,"data":{"queuing":0,"progress":0.2,"corrects":[]}})");
        server().answerJson(cancelPath, R"({"code":200,"data":null})");
        start(panel);
        const std::size_t cancels = count(cancelPath);

        c.open(page->vm());
        settleEvents(50);
        EXPECT_EQ(page->correctView(), nullptr) << "the panel is out of sight";
        ASSERT_FALSE(panel.isNull()) << "but not closed";
        // Still 0 or above, so the job has not been reset.
        EXPECT_GE(panel->corrector()->progress(), 0);

        // The finished result is only served now, after the panel has left the page. It can reach
        // the corrector only if polling goes on in the background.
        server().answerJson(acquirePath,
            R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[)"
            R"({"origin":"他门","correct":"他们","position":0,"operation":1}]}})");
        // The guard is read again on each try, since the panel could vanish during the wait; the
        // output then shows -9 in place of a progress.
        ASSERT_TRUE(waitUntil([&] { return panel && panel->corrector()->progress() == 1; }))
            << (panel ? panel->corrector()->progress() : -9) << " " << toasts.join('|').toStdString();
        EXPECT_EQ(count(cancelPath), cancels) << "nothing is cancelled";

        page->vm()->showPanel(PanelName::correct);
        EXPECT_EQ(page->correctView(), panel.data()) << "the same panel comes back";
        ASSERT_NE(panel->correctingView(), nullptr);
        EXPECT_EQ(panel->corrector()->corrects().size(), 1) << "the paid results are there";
        EXPECT_EQ(page->centerArea()->bottomPanel()->height(), WriteCorrectView::resultHeight);
        // Hiding the correct panel itself is a real close, unlike opening something over it. The
        // object may be deleted a little later, hence the wait.
        waitFor(page->vm()->hidePanel(PanelName::correct));
        EXPECT_TRUE(waitUntil([&] { return panel.isNull(); })) << "closing it ends it";
    }
}

TEST_F(ProofPanelTest, APanelClosedWhileTheCommitTravelsCancelsTheJobOnce)
{
    Page page = openPanel(QStringLiteral("他门走了"));
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    // A held answer lets the request arrive but keeps the response back until release(), which
    // gives the test a moment when the commit is sent and no ticket is known.
    LoopbackServer::Script held;
    held.body = R"({"code":200,"data":{"queuing":0,"ticket":"t6"}})";
    held.hold = true;
    server().answer(commitPath, held);
    server().answerJson(cancelPath, R"({"code":200,"data":null})");
    const std::size_t commits = count(commitPath);
    const std::size_t cancels = count(cancelPath);
    detachLogged(panel->startCorrect(), QStringLiteral("test.start"));
    auto *confirm = openDialogIn<ConfirmDialog>(window.window);
    ASSERT_NE(confirm, nullptr);
    confirm->onConfirm();
    // The request must have arrived before the panel closes; otherwise the test could close it
    // before anything was committed.
    ASSERT_TRUE(waitUntil([&] { return count(commitPath) > commits; }));

    waitFor(page->vm()->hidePanel(PanelName::correct));
    EXPECT_EQ(page->correctView(), nullptr);
    // Only now does the ticket t6 become known, after the panel has gone. The cancellation has to
    // be sent from what is left of the start.
    server().release();
    EXPECT_TRUE(waitUntil([&] { return count(cancelPath) > cancels; })) << "the job is cancelled";
    // Leaves time for a second cancel to show up, as the wait above ends at the first.
    settleEvents(300);
    // Fatal, since the next line reads the last request received.
    ASSERT_EQ(count(cancelPath), cancels + 1) << "exactly once";
    EXPECT_NE(server().receivedAt(cancelPath).back().body.find("t6"), std::string::npos);
    // Replaces the held script on the shared server, so that later commits are answered at once.
    server().answerJson(commitPath, R"({"code":200,"data":{"queuing":0,"ticket":"t7"}})");
}

// The panel lies in the page's panel colour; a faint band over the bottom of the editor shades into
// it and lets the pointer through to the editor.
TEST_F(ProofPanelTest, ThePanelLiesInThePanelColourUnderAShadowOverTheEditor)
{
    Page page = openPanel(QStringLiteral("正文"));
    WriteCorrectView *panel = page->correctView();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    WriteCenterArea *area = page->centerArea();
    // Guarded so that the end of the test can see it destroyed together with the panel.
    QPointer<QWidget> shadow = panel->shadow();
    ASSERT_FALSE(shadow.isNull());
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->parentWidget(), area);
    // As wide as the panel and directly above it: the band's lower edge touches the panel's top.
    EXPECT_EQ(shadow->geometry(),
        QRect(panel->x(), panel->y() - WriteCorrectView::shadowHeight, panel->width(),
            WriteCorrectView::shadowHeight));
    // QRect::bottom() is the last row inside the rectangle, so one more gives the first row below
    // the editor.
    EXPECT_EQ(area->editorGeometry().bottom() + 1, panel->y()) << "the editor ends where the panel starts";

    const QPoint inShadow(panel->x() + panel->width() / 2, panel->y() - WriteCorrectView::shadowHeight / 2);
    // childAt passes over widgets that are transparent to the mouse. A band that took the pointer
    // would be returned here instead of the editor or one of its children.
    QWidget *hit = area->childAt(inShadow);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == page->editor() || page->editor()->isAncestorOf(hit)) << hit->metaObject()->className();

    // Grabbing the whole area gives the editor, the band and the panel as they are composed on
    // screen, so their pixels can be compared in one image.
    const QImage drawn = area->grab().toImage();
    const int x = inShadow.x();
    EXPECT_LT(QColor(drawn.pixel(x, panel->y() - 1)).lightness(),
        QColor(drawn.pixel(x, panel->y() - 40)).lightness())
        << "the band darkens the editor just above the panel";
    // At 40 and 60 pixels above the panel the colour is the same, so the darkening stays close to
    // the panel's edge.
    EXPECT_EQ(QColor(drawn.pixel(x, panel->y() - 40)), QColor(drawn.pixel(x, panel->y() - 60)));
    // The bottom right corner of the panel, clear of its texts and its button, drawn by the panel
    // itself: a background it left unpainted would show the sentinel.
    EXPECT_EQ(QColor(drawn.pixel(area->width() - 20, panel->y() + panel->height() - 3)),
        WriteBackground::panelColour(false));
    // Magenta appears nowhere in the expected colours. The panel is grabbed alone this time, so
    // nothing behind it can supply the right colour.
    QPalette sentinel = panel->palette();
    sentinel.setColor(QPalette::Window, QColor(255, 0, 255));
    panel->setPalette(sentinel);
    const QImage own = panel->grab().toImage();
    EXPECT_EQ(
        QColor(own.pixel(panel->width() - 20, panel->height() - 3)), WriteBackground::panelColour(false));

    waitFor(page->vm()->hidePanel(PanelName::correct));
    EXPECT_EQ(page->correctView(), nullptr);
    EXPECT_TRUE(shadow.isNull()) << "the band goes with the panel";
}

} // namespace
