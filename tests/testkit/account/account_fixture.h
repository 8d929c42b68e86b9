#pragma once

#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "page/view_model_host.h"
#include "testkit/app_service/process_app_service.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/log/common_log.h"
#include "tool/toast/toasts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <ostream>
#include <string>

// Failures name texts as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// The app service of the whole binary, with the client's request log on, so that the log scans
// also read what the client logs of each call; the binary's name keeps its device id and cache
// apart from those of binaries running beside it.
inline FakeAppService &programService()
{
    return processAppService(QCoreApplication::applicationName() + QStringLiteral("-device"), true);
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
// writer database in the test's home, the app service reset, and the toasts heard.
class AccountFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        programService().reset();
        UserDatabase::init(home(), effects);
        WriterDatabaseUi::init(home(), 0);
        env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
        testkit::fillInert(env.hooks());
        Master::setEnv(&env);
        waitFor(Master::init());
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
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

    // A signed-in token is longer than 50 characters.
    static std::string longToken(char mark) { return std::string(64, mark); }

    static bool waitForRequest(const std::string &path, size_t count = 1)
    {
        return waitUntil([&] { return programService().count(path) >= count; });
    }

    static FakeAppService &service() { return programService(); }

    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    QObject toastContext;
    QStringList fails;
    QStringList infos;
};
