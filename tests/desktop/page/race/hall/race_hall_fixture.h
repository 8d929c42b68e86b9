#pragma once

#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "module/spelling/spelling_room.h"
#include "page/view_model_host.h"
#include "testkit/app_service/process_app_service.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"

#include <QStringList>

#include <ostream>
#include <string>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// The race service of the whole binary.
inline FakeAppService &raceService()
{
    return processAppService(QStringLiteral("race-test-device"));
}

inline Json raceRoomJson(
    qint64 roomNo, bool lock = false, bool started = false, qint64 count = 1, qint64 max = 5)
{
    return Json {{"roomNo", roomNo}, {"name", "房间"}, {"intro", "介绍"}, {"play", 1}, {"lock", lock},
        {"audience", false}, {"condition", "1000"}, {"max", max}, {"count", count}, {"started", started}};
}

// The room the account sits in, held by another device.
inline Json raceHasRoomJson(qint64 roomNo)
{
    Json room = raceRoomJson(roomNo);
    room["deviceName"] = "书房电脑";
    room["deviceId"] = "other-device";
    room["password"] = "";
    return room;
}

inline Json raceWelcomeJson(qint64 version, const Json &room = nullptr, const Json &dialog = nullptr)
{
    return Json {{"version", version}, {"room", room}, {"marquee", nullptr}, {"dialog", dialog}};
}

// The screen a view model is bound to: the waiting dialog shows at once, failures become failure
// toasts, closings are counted.
class RaceScreenHost : public ViewModelHost
{
public:
    bool isMounted() const override { return true; }
    void rebuild() override { }
    QCoro::Task<bool> showWaiting(QString) override { co_return true; }
    void hideWaiting() override { }
    void handleError(const QString &text) override { Toasts::showFail(text); }
    void back(const QVariant &) override { ++backs; }
    QVariant pageData() const override { return {}; }

    int backs = 0;
};

// Fresh process-wide services with the real account state, a signed-in account by default, the race
// service reset, rooms whose push session is never reached (entries end at the service's answer),
// and the toasts heard.
class RaceHallFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        raceService().reset();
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
        SpellingRoom::Services rooms = SpellingRoom::Services::standard();
        rooms.createSession = []() -> QCoro::Task<MessageSession> { co_return MessageSession(nullptr); };
        SpellingRoom::setServices(std::move(rooms));
    }

    void TearDown() override
    {
        SpellingRoom::setServices(SpellingRoom::Services::standard());
        ServicesTest::TearDown();
    }

    // An account with a signed-in token (longer than 50 characters) or a shorter one.
    void signIn(qint64 uid, qint64 vipType = 0, qsizetype tokenLength = 64)
    {
        AccountPo user;
        user.uid = uid;
        user.token = QString(tokenLength, QLatin1Char('T'));
        user.sToken = QStringLiteral("short-token");
        user.vipType = vipType;
        waitFor(Master::login(user));
        raceService().reset();
    }

    FakeAppService &service() { return raceService(); }

    AppUserDatabaseEffects effects;
    AppMasterEnv env;
    QObject toastContext;
    QStringList fails;
    QStringList infos;
};
