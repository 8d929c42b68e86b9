#pragma once

#include "bench/bench_wait.h"
#include "module/messager/message_client.h"
#include "module/messager/message_subscriber.h"
#include "testkit/broker/test_broker.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// What the benchmarks on the push broker share: a steady clock in nanoseconds, running the event loop
// until a condition holds, a mosquitto broker of the benchmark's own on the loopback, plain links to
// it and the baseline of one bare broker hop.
inline qint64 steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop until the condition holds or the time is up.
inline bool runUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

class BenchBroker
{
public:
    // Started at once; the users are account uids (TestBroker's own when empty).
    explicit BenchBroker(QList<qint64> users = {})
        : _broker(std::move(users))
    {
        _broker.start();
    }

    int port() const { return _broker.port(); }
    QString password() const { return _broker.password(); }

    // A link of the account, not yet connected.
    std::shared_ptr<MessageClient> link(qint64 uid, const QString &clientId) const
    {
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port();
        options.clientId = clientId;
        options.userName = QString::number(uid);
        options.passwordGetter = [password = password()] { return password; };
        return MessageClient::create(options);
    }

    std::shared_ptr<MessageClient> connected(qint64 uid, const QString &clientId) const
    {
        auto client = link(uid, clientId);
        benchWait(client->connect(), "the push link's connection");
        return client;
    }

    // One bare hop, `count` times: a payload of `bytes` (at least the 4 of its index) published on one
    // link of the account, timed to its arrival on another. A hop that does not arrive within 2 s is
    // left out, and a late arrival is never taken for a later hop's. Nanoseconds.
    std::vector<qint64> hops(qint64 uid, int count, qsizetype bytes) const
    {
        class Probe : public MessageSubscriber
        {
        public:
            using MessageSubscriber::MessageSubscriber;
            quint32 onReceive(const QString &, QByteArray payload) override
            {
                if (payload.size() >= 4)
                    arrived.insert(qFromBigEndian<qint32>(payload.constData()), steadyNanos());
                return 0;
            }
            QHash<qint32, qint64> arrived;
        };
        auto from = connected(uid, QStringLiteral("hop-from"));
        auto to = connected(uid, QStringLiteral("hop-to"));
        const QString topic = QStringLiteral("p/%1/bench-hop").arg(uid);
        auto probe = std::make_shared<Probe>(topic);
        to->subscribe(probe);
        runUntil([&probe] { return probe->isSubscribed(); });
        QByteArray payload(std::max<qsizetype>(bytes, 4), 'x');
        std::vector<qint64> hops;
        for (qint32 i = 0; i < count; ++i) {
            qToBigEndian(i, payload.data());
            const qint64 sent = steadyNanos();
            from->publish(topic, payload, 0, 0);
            if (runUntil([&probe, i] { return probe->arrived.contains(i); }, 2000))
                hops.push_back(probe->arrived.value(i) - sent);
        }
        from->destroy();
        to->destroy();
        return hops;
    }

private:
    TestBroker _broker;
};
