#pragma once

#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "data/api/spelling_api.h"
#include "data/api/writer_api.h"
#include "memory_account.h"
#include "testkit/app_service/loopback_server.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/time/app_clock.h"

#include <QStringList>

#include <memory>

// Awaits a call for its effect on the server, dropping its value.
template<typename T> QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// A client against a loopback server, with an in-memory account, a settable clock and the log
// lines it wrote.
class ApiFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        account.sTokenValue = QStringLiteral("short-1");
    }

    ApiSetup makeSetup()
    {
        ApiSetup setup;
        setup.appHost = server.base();
        setup.syncHost = server.base();
        setup.device = QStringLiteral("3:120:device-1");
        setup.cacheDir = path(QStringLiteral("cache"));
        setup.debug = debug;
        setup.account = &account;
        setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
        setup.signWindow = 60000;
        setup.signRc = QStringLiteral("RC");
        setup.signSr = QStringLiteral("SR");
        setup.signCc = QStringLiteral("CC");
        setup.signSc = QStringLiteral("SC");
        setup.clock = &_clock;
        setup.logInfo = [this](const QString &line) { infoLines << line; };
        setup.logError = [this](const QString &line) { errorLines << line; };
        return setup;
    }

    ApiWrapper &client()
    {
        if (!_client)
            _client = std::make_unique<ApiWrapper>(makeSetup());
        return *_client;
    }

    // Runs the call and returns the ApiError it failed with (code -1000 when it did not fail).
    template<typename T> ApiError errorOf(QCoro::Task<T> &&task)
    {
        try {
            waitFor(std::move(task));
        } catch (const ApiError &error) {
            return error;
        }
        return ApiError(-1000, QStringLiteral("no failure"));
    }

    static Json bodyOf(const LoopbackServer::Received &request)
    {
        return request.body.empty() ? Json() : Json::parse(request.body);
    }

    LoopbackServer server;
    MemoryAccount account;
    qint64 nowMs = 1'700'000'000'000;
    bool debug = false;
    QStringList infoLines;
    QStringList errorLines;

private:
    // Reads the fixture's nowMs, which a test sets.
    class FixtureClock : public AppClock
    {
    public:
        explicit FixtureClock(const qint64 &now)
            : _now(now)
        { }
        qint64 nowMs() const override { return _now; }

    private:
        const qint64 &_now;
    };

    FixtureClock _clock {nowMs};
    std::unique_ptr<ApiWrapper> _client;
};
