/*
 * Runs the version check against the loopback service: a test puts a release or a refusal on the
 * server, lets the model ask for it, then looks at the returned value, the open prompts, the life
 * cycle's showing flag and the recorded toasts. The store, device data and window are set up
 * before the model that works with them. Prompt delays run on a manual scheduler, so a prompt
 * appears when the test advances it and not by real time.
 */
#include "data/api/api_fixture.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "model/app_version/app_version_model.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/device/devices.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const std::string checkPath = "/version/check";

// The update model on a client of the loopback service, in a window where the desktop life cycle
// shows its prompts; the toasts shown are recorded.
class AppVersionModelTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(store.preInit(path(QStringLiteral("data"))));
        // Devices is one instance for the whole process, so a later test can find it ready and
        // skips the init. The store is prepared first because init is handed that store.
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(store));
        window = std::make_unique<TestWindow>();
        setAppLifecycle(&lifecycle);
        model = std::make_unique<AppVersionModel>(client().app(), scheduler);
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        // The model goes before the window that shows its prompts. Waiting events then run, and
        // the store's writes finish before the base fixture is torn down.
        model.reset();
        window.reset();
        QCoreApplication::processEvents();
        waitFor(store.waitForWrites());
        ApiFixture::TearDown();
    }

    static qint64 ownCode() { return Devices::get().versionCode(); }

    // The service's newest release, `ahead` versions past this build's.
    void answerRelease(qint64 ahead, std::map<std::string, std::string> headers = {})
    {
        // The code is relative to the running build, so the tests hold for whatever code it has:
        // with an own code of 40, an `ahead` of 1 answers 41 and -1 answers 39.
        const std::string body = R"({"code":200,"data":{"code":)" + std::to_string(ownCode() + ahead)
            + R"(,"name":"9.9","fileUrl":"f","linkUrl":"","size":1,"title":"t","intro":"i",)"
              R"("content":"修复了许多问题","force":false,"stage":1}})";
        server.answerJson(checkPath, body, 200, std::move(headers));
    }

    // The prompts open in the window now.
    QList<PromptDialog *> openPrompts() const
    {
        QList<PromptDialog *> open;
        // The search returns dialogs by type, whether they show or not, so isOpen decides which
        // ones count.
        for (PromptDialog *dialog : window->window->findChildren<PromptDialog *>()) {
            if (dialog->isOpen())
                open << dialog;
        }
        return open;
    }

    LocalValueStorage store;
    // The prompt's delay runs on it.
    ManualScheduler scheduler;
    std::unique_ptr<TestWindow> window;
    DesktopAppLifecycle lifecycle;
    std::unique_ptr<AppVersionModel> model;
    QObject toastContext;
    QStringList toasts;
};

// What the service answers, and whether the check gives a release and asks the prompt.
struct AnswerCase
{
    const char *name;
    std::optional<qint64> ahead; // none: the service's own refusal below
    std::string refusal;
    bool newer;
};

class AppVersionAnswerTest
    : public AppVersionModelTest
    , public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(AppVersionAnswerTest, OnlyANewerReleaseIsAnsweredAndPrompted)
{
    const AnswerCase &c = GetParam();
    if (c.ahead)
        answerRelease(*c.ahead);
    else
        server.answerJson(checkPath, c.refusal);

    const auto info = waitFor(model->checkUpdate(false, false));
    EXPECT_EQ(server.count(checkPath), 1u);
    EXPECT_EQ(info.has_value(), c.newer);
    // The check was asked without a delay, so advancing by 0 is enough to let a due prompt run.
    scheduler.advance(0);
    if (!c.newer) {
        // Absence can be seen only after waiting: events settle first, so that a prompt raised a
        // little late would still be caught.
        settleEvents(100);
        EXPECT_TRUE(openPrompts().isEmpty());
        EXPECT_FALSE(lifecycle.newVersionShowing());
        EXPECT_TRUE(toasts.isEmpty());
        return;
    }
    // The single newer case uses an `ahead` of 1. A newer case with another offset would need this
    // expectation changed too.
    EXPECT_EQ(info->code, ownCode() + 1);
    auto *prompt = openDialogIn<PromptDialog>(window->window);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("发现新版本"));
    EXPECT_EQ(prompt->contentLabel()->text(), QStringLiteral("修复了许多问题"));
    EXPECT_TRUE(lifecycle.newVersionShowing());
    prompt->requestDismissFromBarrier();
    EXPECT_TRUE(waitUntil([this] { return !lifecycle.newVersionShowing(); }));
}

// Equal and lower codes give no release. The refusal with code 1310 also comes back as an empty
// result, not as an error, unlike the code 500 tested further down.
INSTANTIATE_TEST_SUITE_P(Answers, AppVersionAnswerTest,
    ::testing::Values(AnswerCase {"same_version", 0, {}, false}, AnswerCase {"older_release", -1, {}, false},
        AnswerCase {"newer_release", 1, {}, true},
        AnswerCase {"no_release_offered", std::nullopt, R"({"code":1310,"desc":"暂无可用版本"})", false}),
    testkit::CaseName());

TEST_F(AppVersionModelTest, PromptWaitsASecondWhenDelayed)
{
    answerRelease(1);
    const auto info = waitFor(model->checkUpdate(false));
    ASSERT_TRUE(info.has_value()) << "the check is done before its prompt";
    // 999 leaves the prompt one step short of its second; the further 1 below makes 1000 and
    // brings it up.
    scheduler.advance(999);
    settleEvents(100);
    EXPECT_TRUE(openPrompts().isEmpty());
    EXPECT_FALSE(lifecycle.newVersionShowing());
    scheduler.advance(1);
    auto *prompt = openDialogIn<PromptDialog>(window->window);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("发现新版本"));
    prompt->requestDismissFromBarrier();
    EXPECT_TRUE(waitUntil([this] { return !lifecycle.newVersionShowing(); }));
}

TEST_F(AppVersionModelTest, OtherFailuresReachTheCallerButNotTheSilentCheck)
{
    server.answerJson(checkPath, R"({"code":500,"desc":"服务繁忙"})");
    const ApiError error = errorOf(model->checkUpdate(false, false));
    EXPECT_EQ(error.code(), 500);
    EXPECT_EQ(error.message(), QStringLiteral("服务繁忙"));

    model->checkUpdateSilent(); // returns at once and lets the failure go
    // The first check made request one, so a count of 2 shows that the silent check has really
    // reached the service before the absence of toasts and prompts is judged.
    ASSERT_TRUE(waitUntil([this] { return server.count(checkPath) == 2; }));
    settleEvents(100);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(openPrompts().isEmpty());
}

TEST_F(AppVersionModelTest, CachedCheckAsksTheServiceOnceWhileTheAnswerIsFresh)
{
    // The header holds a time in seconds, 60 past the fixture's present. Two cached checks
    // therefore cost one request, while the two uncached ones below ask again each time: 1 + 2 =
    // 3.
    answerRelease(0, {{"lifecycle", std::to_string(nowMs / 1000 + 60)}});
    EXPECT_FALSE(waitFor(model->checkUpdate(true)).has_value());
    EXPECT_FALSE(waitFor(model->checkUpdate(true)).has_value());
    EXPECT_EQ(server.count(checkPath), 1u);
    waitFor(model->checkUpdate(false));
    waitFor(model->checkUpdate(false));
    EXPECT_EQ(server.count(checkPath), 3u);
}

} // namespace
