#pragma once

#include "module/spelling/spelling_room.h"
#include "testkit/account/account_fixture.h"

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

// The account fixture with rooms whose push session is never reached (entries end at the service's
// answer); `signIn` gives a signed-in account.
class RaceHallFixture : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        SpellingRoom::Services rooms = SpellingRoom::Services::standard();
        rooms.createSession = []() -> QCoro::Task<MessageSession> { co_return MessageSession(nullptr); };
        SpellingRoom::setServices(std::move(rooms));
    }

    void TearDown() override
    {
        SpellingRoom::setServices(SpellingRoom::Services::standard());
        AccountFixture::TearDown();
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
        service().reset();
    }
};
