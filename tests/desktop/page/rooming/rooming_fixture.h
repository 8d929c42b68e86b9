/*
 * Shared ground for the writing room tests: a recording host for view models, builders for the
 * service's answers, and a fixture with a room on manual timers. Toasts from any part of the
 * program land in two lists, failures in fails and the rest in infos. Tests set an answer on the
 * loopback server, act on the room, then read those lists and the room's state.
 */
#pragma once

#include "data/api/api_fixture.h"
#include "module/write/rooming/fake_write_room_desk.h"
#include "module/write/rooming/write_room.h"
#include "page/view_model_host.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"

#include <QStringList>

#include <memory>

// The screen a view model is bound to: the waiting dialog shows at once, failures become failure
// toasts, and closing is recorded.
class RoomScreenHost : public ViewModelHost
{
public:
    bool isMounted() const override { return true; }
    void rebuild() override { }
    QCoro::Task<bool> showWaiting(QString) override { co_return true; }
    void hideWaiting() override { }
    void handleError(const QString &text) override { Toasts::showFail(text); }
    void back(const QVariant &) override { ++backs; }
    QVariant pageData() const override { return {}; }

    // How often a view model asked to close its screen; zero means that the dialog stayed open.
    int backs = 0;
};

// The wrapper the service puts around its answers. The tests use code 200 for success and other
// codes with a desc that is then shown to the author.
inline std::string roomEnvelope(int code, const Json &data = nullptr, const std::string &desc = "成功")
{
    return Json {{"code", code}, {"desc", desc}, {"data", data}}.dump();
}

// The deposit is fixed at 120, which the text tests rely on.
inline Json roomInfoData(
    const std::string &roomNo, int mode, qint64 target, qint64 rescued = 0, qint64 rescueMax = 3)
{
    return Json {{"roomNo", roomNo}, {"ling", 120}, {"lockMode", mode}, {"lockTarget", target},
        {"rescued", rescued}, {"rescueMax", rescueMax}, {"whites", nullptr}, {"brakes", nullptr}};
}

// A write room on the recording desk and manual timers against the loopback writer service,
// installed as the program's; the toasts heard.
class RoomingFixture : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // The storage has to be ready before the room is built.
        waitFor(kv().preInit(home()));
        timers.advance(1'700'000'000'000);
        // The context object ties the connection to this fixture, so a toast raised after the test
        // cannot write into lists that are gone.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
        room = std::make_unique<WriteRoom>(desk, &client().writer(), &timers, &timers);
        installRoomingInstance(room.get());
    }
    void TearDown() override
    {
        // The program's pointer is cleared before the room is destroyed, so nothing can reach a
        // dead room through it.
        installRoomingInstance(nullptr);
        room.reset();
        waitFor(kv().waitForWrites());
    }

    // Enters a stay through the normal create call, with the answer set beforehand. The mode must
    // be one that LockMode knows, as the parsed result is used unchecked. A failed assertion
    // leaves only this helper, not the calling test.
    void enterStay(int mode, qint64 target, qint64 rescued = 0, qint64 rescueMax = 3)
    {
        server.answerJson("/writer/room/create",
            roomEnvelope(200, roomInfoData("A1B2C3D", mode, target, rescued, rescueMax)));
        ASSERT_TRUE(waitFor(room->create(*LockMode::parse(mode), target)));
    }

    ManualScheduler timers;
    FakeWriteRoomDesk desk;
    QObject context;
    QStringList infos;
    QStringList fails;
    // Declared last and so destroyed first, before the desk and the timers it was given.
    std::unique_ptr<WriteRoom> room;
};
