/*
 * Calls the functions registered on the Biz table as a worker would, by name with a JSON array of
 * parameters. Their effects are read at the far end: toasts from the signal, log lines from the
 * file, and network answers from the awaited result. A refused call throws AppException, whose
 * text the fixture's helper returns for comparison.
 */
#include "testkit/clock/manual_scheduler.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/device/app_network.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/frame_biz_functions.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QFile>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

class OfflinePlatform : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return ConnectivityResult::none; }
};

class FrameBizFunctionsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        storage().setFolders(path("data"), path("cache"), std::nullopt);
        // The overlay is the connection's context: Toasts outlives the test, and the overlay's end
        // cuts the connection before the lambda's this goes stale.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &overlay,
            [this](const QString &text, Toasts::Kind kind) {
                toasts.push_back({text, kind});
            });
        FrameBizFunctions::registerOn(biz, network);
    }

    // Returns the refusal's text. A call that succeeds gives a marker, so it cannot match an
    // expected message.
    QString failure(const char *function, Json params)
    {
        try {
            waitFor(biz.handle(function, std::move(params)));
        } catch (const AppException &error) {
            return error.message();
        }
        return "<no failure>";
    }

    // The order matters: the network uses the platform and the clock, and the functions in the
    // table use the network, so each is declared after what it needs and destroyed before it.
    OfflinePlatform platform;
    ManualScheduler clock;
    AppNetwork network {&platform, clock};
    CallTable biz {"Biz"};
    QObject overlay;
    std::vector<std::pair<QString, Toasts::Kind>> toasts;
};

} // namespace

TEST_F(FrameBizFunctionsTest, WorkerLinesAndToastsReachTheUiThread)
{
    waitFor(biz.handle("log", {"warn", "同步失败"}));
    waitFor(biz.handle("log", {"debug", "dropped"}));
    EXPECT_EQ(failure("log", {"verbose", "x"}), QStringLiteral("缺少Log类型"));
    waitFor(biz.handle("Toasts.showInfo", {"已保存"}));
    waitFor(biz.handle("Toasts.showFail", {nullptr}));
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0], std::make_pair(QStringLiteral("已保存"), Toasts::Info));
    // A null message is not refused; it turns into the text "null", both in the toast and in the
    // log line.
    EXPECT_EQ(toasts[1], std::make_pair(QStringLiteral("null"), Toasts::Fail));

    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[W] TIME: ")));
    // The leading space and the newline pin the message as the whole rest of the line.
    EXPECT_TRUE(text.contains(QStringLiteral(" 同步失败\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("[E] TIME: ")) && text.contains(QStringLiteral("showFailure:null")));
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
}

TEST_F(FrameBizFunctionsTest, NetworkQuestionsAndUnknownFunctions)
{
    // A function without parameters is given an empty array. Until listening starts, the network
    // counts as disconnected.
    EXPECT_EQ(waitFor(biz.handle("network.isDisconnected", Json::array())), true); // not listening yet
    waitFor(network.listen());
    clock.advance(500);
    EXPECT_EQ(waitFor(biz.handle("network.isConnected", Json::array())), false);
    EXPECT_TRUE(biz.offers("Toasts.showFail"));
    EXPECT_FALSE(biz.offers("SyncApi.token"));
    // The text is put together from the table's name, given in the fixture, and the function asked
    // for.
    EXPECT_EQ(failure("SyncApi.token", Json::array()), QStringLiteral("Biz处理器未找到SyncApi.token方法"));
}

TEST_F(FrameBizFunctionsTest, StructuredValuesFromTheWorkerAreMaskedBeforeTheyAreLogged)
{
    const Json request = {{"uid", 7}, {"sToken", "tok-secret"}, {"body", {{"password", "pw-secret"}}}};
    waitFor(biz.handle("log", {"info", request}));
    waitFor(biz.handle("Toasts.showFail", {request})); // a failure toast is logged too
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Two matches: one from the log call and one from the failure toast.
    EXPECT_EQ(text.count(QStringLiteral(R"({"uid":7,"sToken":"***","body":{"password":"***"}})")), 2)
        << text.toStdString();
    // Both secret values end in this word, so one search covers them.
    EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
}
