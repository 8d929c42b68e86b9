#pragma once

#include "data/api/api_wrapper.h"
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "module/account/master_api_account.h"
#include "page/view_model_host.h"
#include "testkit/app_service/fake_app_service.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/open/fake_open_env.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/log/common_log.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/toast/toasts.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <ostream>

// Failures name texts as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// The app service of the whole binary: the program's REST client is built once per process, here
// with its request log on, so that the log scans also read what the client logs of each call.
inline FakeAppService &centreService()
{
    static FakeAppService *service = [] {
        auto *fake = new FakeAppService;
        static MasterApiAccount account;
        const QString base = fake->base();
        ApiWrapper::installSetup([base] {
            ApiSetup setup;
            setup.appHost = base;
            setup.device = QStringLiteral("3:1:user-test-device");
            setup.cacheDir = QDir::temp().filePath(QStringLiteral("corvane_user_test_cache"));
            setup.debug = true;
            setup.account = &account;
            setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
            return setup;
        });
        return fake;
    }();
    return *service;
}

// The screen a view model is bound to in the view-model tests: a waiting dialog that shows at once,
// failures as the frame shows them (a failure toast), and what the page was closed with.
class ScreenHost : public ViewModelHost
{
public:
    bool isMounted() const override { return true; }
    void rebuild() override { }
    QCoro::Task<bool> showWaiting(QString) override
    {
        ++waitingShown;
        co_return true;
    }
    void hideWaiting() override { ++waitingHidden; }
    void handleError(const QString &text) override { Toasts::showFail(text); }
    void back(const QVariant &result) override { backs << result; }
    QVariant pageData() const override { return data; }

    int waitingShown = 0;
    int waitingHidden = 0;
    QList<QVariant> backs;
    QVariant data;
};

// Fresh process-wide services with the real account state on the guest, its account file and
// writer database in the test's home, the app service reset, a nested navigator for the sign-in
// window's pages, and the toasts shown.
class UserFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        centreService().reset();
        UserDatabase::init(home(), effects);
        WriterDatabaseUi::init(home(), 0);
        env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
        testkit::fillInert(env.hooks());
        Master::setEnv(&env);
        waitFor(Master::init());
        nested = std::make_unique<RouteNavigator>();
        nested->push(QStringLiteral("/"));
        Routes::registerNested(1, nested.get());
        openEnv.folder = path(QStringLiteral("webview"));
        openEnv.settings = openSettings();
        OpenLoginEnv::install(&openEnv);
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
    }

    void TearDown() override
    {
        OpenLoginEnv::install(nullptr);
        Routes::unregisterNested(1, nested.get());
        nested.reset();
        ServicesTest::TearDown();
    }

    static OpenConfig openSettings()
    {
        OpenConfig config;
        config.appHost = QStringLiteral("https://app.corvane.test");
        config.qqClientId = QStringLiteral("101234567");
        config.qqClientSecret = QStringLiteral("QqSecret0123abcd");
        config.wxAppId = QStringLiteral("wx0123456789abcdef");
        config.wxAppSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
        config.wbClientId = QStringLiteral("1234567890");
        config.wbClientSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
        config.qqHost = QStringLiteral("https://graph.qq.test");
        config.wxOpenHost = QStringLiteral("https://open.weixin.test");
        config.wxApiHost = QStringLiteral("https://api.weixin.test");
        config.wbHost = QStringLiteral("https://api.weibo.test");
        return config;
    }

    // Binds the view model to a screen of the test and starts it.
    template<typename VM> void start(VM &vm, ScreenHost &screen)
    {
        vm.bindState(&screen);
        vm.initState();
    }

    // Everything the program logged so far.
    static QString logText()
    {
        CommonLog::flush();
        QString all;
        const QDir folder = QFileInfo(CommonLog::currentLogFile()).dir();
        for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    // The secrets that reached the log (none, when all is well).
    static QStringList leakedSecrets(const QStringList &secrets)
    {
        const QString log = logText();
        QStringList leaked;
        for (const QString &secret : secrets) {
            if (!secret.isEmpty() && log.contains(secret))
                leaked << secret;
        }
        return leaked;
    }

    // The request answered with `data` after the account switch: a signed-in token is longer than 50.
    static std::string longToken(char mark) { return std::string(64, mark); }

    static bool waitForRequest(const std::string &path, size_t count = 1)
    {
        return waitUntil([&] { return centreService().count(path) >= count; });
    }

    FakeAppService &service() { return centreService(); }

    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    FakeOpenEnv openEnv;
    std::unique_ptr<RouteNavigator> nested;
    QObject toastContext;
    QStringList fails;
    QStringList infos;
};
