/*
 * Puts one signed-in account on a broker and stands plain fields in for everything around its
 * Messager. services() builds callbacks over those fields: some read channel, token or debug when
 * called, others count or store what the Messager reports. A test sets the fields, calls
 * goOnline(), then startService(), publishes with push() and reads the recorded fields. push() and
 * pushSentinel() send through serviceInbox, so startService() must come first, and the sentinel
 * also needs the account online.
 */
#pragma once

#include "module/messager/message_client.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_subscriber.h"
#include "module/messager/messager.h"
#include "module/notice/notice_center.h"
#include "module/write/master_stand_in.h"
#include "testkit/broker/test_broker.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"

#include <QRandomGenerator>

#include <memory>

// Records what arrives on one topic of the broker.
class RecordingSubscriber : public MessageSubscriber
{
public:
    using MessageSubscriber::MessageSubscriber;

    quint32 onReceive(const QString &topic, QByteArray payload) override
    {
        QByteArray body = payload;
        // Takes the id off the front of body, so the stored entry holds the bare content and a
        // test compares it with what was sent.
        const quint32 id = readAndRemoveInt(body);
        received.push_back({topic, id, body});
        return id;
    }

    struct Entry
    {
        QString topic;
        quint32 id;
        QByteArray body;
    };
    std::vector<Entry> received;
};

// The account as the tests see it: the real account state with the outer services recorded.
class PushAccount : public MasterStandIn
{
public:
    int tokenInvalidShown = 0;
    QList<int> fetchedSections;
    // Set by PushFixture::SetUp. It may stay empty, and calling an empty std::function throws,
    // hence the check in closePushLink().
    std::function<void()> onClosePushLink;

    QCoro::Task<void> showTokenInvalid() override
    {
        ++tokenInvalidShown;
        co_return;
    }
    void closePushLink() override
    {
        if (onClosePushLink)
            onClosePushLink();
    }
    // Answers with a default UserInfoDto at once, so a test learns only which sections were asked
    // for.
    QCoro::Task<UserInfoDto> fetchUserInfo(int sections) override
    {
        fetchedSections << sections;
        co_return UserInfoDto {};
    }
};

// One signed-in account `uid` on a real broker, its Messager with the sync side recorded, and a
// service-side client that publishes pushes to the account.
class PushFixture : public ServicesTest
{
protected:
    // Names the account of a suite. The topics "p/<uid>/..." and the MQTT user name are built from
    // it, so two suites must not share a number.
    virtual qint64 uid() const = 0;

    // ctest runs every test in a process of its own, side by side, on the one shared broker: tests of
    // a suite take accounts (and so topics) of their own, `first` plus the test's place in the suite.
    static qint64 uidInSuite(qint64 first)
    {
        const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
        const ::testing::TestSuite *suite = unit->current_test_suite();
        const ::testing::TestInfo *info = unit->current_test_info();
        // With first = 7201 the third test of a suite gets i = 2 and so account 7203. A suite must
        // start far enough from the next one to hold all its tests.
        for (int i = 0; suite && info && i < suite->total_test_count(); ++i) {
            if (suite->GetTestInfo(i) == info)
                return first + i;
        }
        // Reached when no test is running, as during the set-up of a whole suite.
        return first;
    }

    void SetUp() override
    {
        ServicesTest::SetUp();
        account.makeCurrent(home(), uid(), true);
        account.onClosePushLink = [this] {
            if (messager)
                messager->destroy();
        };
        notices.setHomeNoticeHook([this](const NoticeBoardDto &entry) { boards.push_back(entry); });
        password = SharedBroker::password();
        // Token and password start out equal, so the first login is accepted. A test that wants a
        // refusal overwrites token before it goes online.
        token = password;
        channel = SharedBroker::channel();
    }

    void TearDown() override
    {
        // The Messager goes first because its callbacks use the fields and the account. Events
        // still queued by either link then run before the account is released.
        messager.reset();
        if (service)
            service->destroy();
        service.reset();
        QCoreApplication::processEvents();
        account.release();
        ServicesTest::TearDown();
    }

    static QString randomId(const char *prefix)
    {
        // Random, because a broker ends the older connection when a second one arrives with the
        // same client id, and tests share the broker in parallel.
        return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate(), 16);
    }

    Messager::Services services()
    {
        // The callbacks capture this and read the fields on each call, so a change made after the
        // Messager exists still counts. No Messager may outlive the fixture.
        Messager::Services s;
        s.channel = [this] { return channel; };
        s.uid = [this] { return uid(); };
        s.sToken = [this] { return token; };
        s.clientId = [this] { return clientId; };
        s.deviceId = [this] { return deviceId; };
        s.refreshSToken = [this]() -> QCoro::Task<void> {
            ++refreshes;
            // The refresh mends the token, so the login after it succeeds where the broker takes
            // the password.
            token = password;
            co_return;
        };
        s.networkDown = [] { return false; };
        s.debug = [this] { return debug; };
        s.toast = [this](const QString &text) { toasts << text; };
        // The shared broker speaks plain MQTT. With false here the link would try TLS on it and
        // fail.
        s.allowPlainTcp = [] { return true; };
        s.caFile = [] { return QString(); };
        // Time moves only when a test advances this scheduler, so a timed retry does not come by
        // itself.
        s.scheduler = &scheduler;
        s.clock = &scheduler;
        s.receiver.checkout = [this] { ++checkouts; };
        s.receiver.connectivity = [this](bool connected) { connectivity << connected; };
        s.receiver.handleSyncData = [this](int id, QByteArray body) { syncData.push_back({id, body}); };
        s.receiver.account.notices = [this]() -> NoticeCenter & { return notices; };
        s.receiver.account.showPrompt = [this](const QString &title, const QString &text) {
            prompts << (title + QLatin1Char('|') + text);
        };
        return s;
    }

    // Brings the account online and waits for its subscription.
    void goOnline()
    {
        messager = std::make_unique<Messager>(services());
        messager->online();
        // Waits for the subscription, not just the connection: a push published earlier would find
        // no subscriber.
        ASSERT_TRUE(
            waitUntil([this] { return messager->receiver() && messager->receiver()->isSubscribed(); }));
    }

    // The sync service's side: subscribed to "p/<uid>/s", publishing to the account at QoS 2.
    void startService()
    {
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = channel.section(QLatin1Char(':'), 1).toInt();
        options.clientId = randomId("service-");
        options.userName = QString::number(uid());
        options.passwordGetter = [this] { return password; };
        service = MessageClient::create(options);
        serviceInbox = std::make_shared<RecordingSubscriber>(QStringLiteral("p/%1/s").arg(uid()));
        // Subscribed before connecting and awaited below, since a send is refused until the
        // subscription is acknowledged.
        service->subscribe(serviceInbox);
        waitFor(service->connect());
        ASSERT_TRUE(waitUntil([this] { return serviceInbox->isSubscribed(); }));
    }

    void push(quint32 id, const QByteArray &body, const QString &topic = {})
    {
        serviceInbox->sender().sendRawMessage(topic.isEmpty() ? QStringLiteral("p/%1/a").arg(uid()) : topic,
            id, body, MessageSender::Qos::exactlyOnce);
    }

    // A forwarded instant-sync message after everything sent before it; true once it arrived.
    bool pushSentinel()
    {
        // A fresh marker each time, so a sentinel left in syncData by an earlier call cannot be
        // taken for this one.
        const QByteArray marker = randomId("sentinel-").toUtf8();
        push(100, marker);
        return waitUntil([this, marker] {
            return std::any_of(syncData.begin(), syncData.end(),
                [&marker](const auto &entry) { return entry.second == marker; });
        });
    }

public:
    // Public because checks written as lambdas reach these through a reference to the suite class,
    // which protected access from a test's own derived class does not allow.
    PushAccount account;
    NoticeCenter notices {NoticeCenter::Services {}};
    ManualScheduler scheduler;
    std::unique_ptr<Messager> messager;
    std::shared_ptr<MessageClient> service;
    std::shared_ptr<RecordingSubscriber> serviceInbox;

    QString channel;
    QString password;
    QString token;
    QString clientId = randomId("client-");
    QString deviceId = randomId("device-");
    bool debug = false;

    int refreshes = 0;
    int checkouts = 0;
    QList<bool> connectivity;
    std::vector<std::pair<int, QByteArray>> syncData;
    QStringList toasts;
    QStringList prompts;
    std::vector<NoticeBoardDto> boards;
};
