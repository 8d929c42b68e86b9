/*
 * Follows pushes from a service-side client through a real broker into the account state, the
 * notices or the sync side, and checks when sending is refused. Most tests go online, start the
 * service, publish and then wait. Where a push may have no visible effect, pushSentinel() is the
 * barrier: it is published after the push on the account's topic, so once it arrives the push has
 * had its turn and "nothing changed" can be asserted.
 */
#include "push_fixture.h"
#include "push_message.pb.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QFile>

namespace {

// The length is passed along because serialised messages may hold zero bytes, at which a plain C
// string would end.
template<typename Message> QByteArray bytesOf(const Message &message)
{
    const std::string wire = message.SerializeAsString();
    return QByteArray(wire.data(), qsizetype(wire.size()));
}

// Counts occurrences of the marker in the whole log, not lines as such, so each case needs a
// marker no other case writes. A log that cannot be opened counts as 0.
int countLines(const QString &marker)
{
    // Lines still buffered would be missing from the file read below.
    CommonLog::flush();
    QFile file(CommonLog::currentLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(file.readAll()).count(marker));
}

} // namespace

// Its tests take the accounts from 7101 upwards, one each.
class AccountPushTest : public PushFixture
{
protected:
    qint64 uid() const override { return uidInSuite(7101); }
};

// Each account push changes the account state (or the notices) as it says, with nothing else.
TEST_F(AccountPushTest, PushesOneToEightChangeTheAccount)
{
    goOnline();
    startService();
    // Gives the account a name first, so that the later push carrying only a gender can show that
    // absent fields leave stored ones alone.
    Profile named = Master::profile();
    named.name = QStringLiteral("林夕");
    Master::onFillProfile(named);

    struct Case
    {
        const char *name;
        quint32 id;
        QByteArray body;
        // Runs after the sentinel has arrived and gets the suite object, through which it reads
        // the recorded fields.
        std::function<void(AccountPushTest &)> check;
    };
    corvane::push::PushWallet wallet;
    wallet.set_ling(42);
    corvane::push::PushProfile genderOnly;
    genderOnly.set_gender(2);
    // A null prompt leaves the field unset, which differs from an empty one. The expiry does not
    // fit into 32 bits, so checking it also shows that it is not cut short.
    const auto member = [](const char *prompt, quint32 vipType) {
        corvane::push::PushMember m;
        if (prompt)
            m.set_prompt(prompt);
        m.set_viptype(vipType);
        m.set_expiredat(1893456000000ULL);
        return bytesOf(m);
    };
    corvane::push::PushNoticeProfile notice;
    notice.set_count(3);
    corvane::push::PushNoticeBoard board;
    board.set_id(9);
    board.set_scope("homepage");
    board.set_image("https://img.example/9.png");
    corvane::push::PushDeviceStatus devices;
    devices.set_clientid("7001@3-x");
    devices.set_online(true);
    devices.set_count(2);
    corvane::push::PushKickout otherDevice;
    // Differs from the fixture's deviceId, which starts with "device-", so this kick-out is meant
    // for somebody else.
    otherDevice.set_deviceid("someone-else");
    otherDevice.set_type(corvane::push::deviceDeleted);

    // The cases share one account and run in order. The balance of 42 makes the following reset to
    // 0 visible, and the repeated board entry counts as a repeat only because the case before it
    // delivered id 9.
    const Case cases[] = {
        {"wallet sets the balance", 6, bytesOf(wallet), [](auto &) { EXPECT_EQ(Master::ling(), 42); }},
        {"wallet without ling sets zero", 6, QByteArray(), [](auto &) { EXPECT_EQ(Master::ling(), 0); }},
        {"profile with only gender keeps the name", 5, bytesOf(genderOnly),
            [](auto &) {
                EXPECT_EQ(Master::profile().gender, 2);
                EXPECT_EQ(Master::name(), QStringLiteral("林夕"));
            }},
        {"membership prompt of title and text", 7, member("续费成功 会员已延长", 3),
            [](AccountPushTest &t) {
                EXPECT_EQ(Master::vipTypeValue(), 3);
                EXPECT_EQ(Master::vipExpiredAt(), 1893456000000LL);
                // The blank parts title from text, and the fixture joins them again with "|" when
                // it records the prompt.
                EXPECT_EQ(t.prompts, QStringList {QStringLiteral("续费成功|会员已延长")});
            }},
        {"membership prompt of three pieces shows two", 7, member("标题 正文 多余", 4),
            [](AccountPushTest &t) {
                EXPECT_EQ(Master::vipTypeValue(), 4);
                // Split at blanks this gives three pieces. The first two become title and text,
                // and the third is dropped.
                EXPECT_EQ(t.prompts, QStringList {QStringLiteral("标题|正文")});
            }},
        {"membership prompt without blank shows none", 7, member("会员", 2),
            [](AccountPushTest &t) {
                // Without a blank there is no title and text to show, yet the membership itself is
                // still applied.
                EXPECT_EQ(Master::vipTypeValue(), 2);
                EXPECT_TRUE(t.prompts.isEmpty());
            }},
        {"notice count adds", 3, bytesOf(notice),
            [](AccountPushTest &t) { EXPECT_EQ(t.notices.count(), 3); }},
        {"notice board entry shown", 4, bytesOf(board),
            [](AccountPushTest &t) {
                // Stops this check before boards[0] is read from an empty vector.
                ASSERT_EQ(t.boards.size(), 1u);
                EXPECT_EQ(t.boards[0].id, 9);
                EXPECT_EQ(t.boards[0].image, QStringLiteral("https://img.example/9.png"));
            }},
        {"the same notice board entry again is not shown twice", 4, bytesOf(board),
            [](AccountPushTest &t) { EXPECT_TRUE(t.boards.empty()); }},
        {"device status stores the count", 1, bytesOf(devices),
            [](auto &) { EXPECT_EQ(PushReceiver::onlineDeviceCount(), 2); }},
        {"kick-out of another device changes nothing", 2, bytesOf(otherDevice),
            [](AccountPushTest &t) {
                EXPECT_TRUE(Master::isUserLogged());
                EXPECT_EQ(t.account.tokenInvalidShown, 0);
            }},
        {"property push fetches the membership part", 8, QByteArray("ignored"),
            [](AccountPushTest &t) {
                // Waits on its own because the fetch need not have begun when the sentinel
                // arrives. The 8 below is the sections argument handed to fetchUserInfo(), not the
                // push id.
                ASSERT_TRUE(waitUntil([&t] { return !t.account.fetchedSections.isEmpty(); }));
                EXPECT_EQ(t.account.fetchedSections, QList<int> {8});
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only what the current case produces. syncData can stay, since every sentinel has
        // its own marker.
        prompts.clear();
        boards.clear();
        account.fetchedSections.clear();
        push(c.id, c.body);
        ASSERT_TRUE(pushSentinel());
        c.check(*this);
        EXPECT_TRUE(messager->isConnected());
    }
}

// The checkout comes once per subscription, and connectivity is reported once per change: true
// when the link comes up, false when destroy() takes it down.
TEST_F(AccountPushTest, CheckoutFollowsTheSubscriptionAndConnectivityReachesTheSyncSide)
{
    goOnline();
    EXPECT_TRUE(waitUntil([this] { return checkouts == 1; }));
    EXPECT_EQ(connectivity, QList<bool> {true});
    messager->destroy();
    EXPECT_TRUE(waitUntil([this] { return connectivity.size() == 2; }));
    EXPECT_EQ(connectivity, (QList<bool> {true, false}));
}

// Starts at 7121, which leaves 7101 to 7120 to AccountPushTest.
class SyncForwardTest : public PushFixture
{
protected:
    qint64 uid() const override { return uidInSuite(7121); }
};

// 100 to 102 reach the sync side undecoded; a device's own publishes reach the others, not itself.
TEST_F(SyncForwardTest, InstantSyncMessagesGoToTheSyncSideAndBetweenDevices)
{
    goOnline();
    startService();
    // The length 8 is given (six letters and two bytes) because the constructor would otherwise
    // stop at the zero byte. The empty body shows that an id alone is still forwarded.
    const std::pair<int, QByteArray> sent[]
        = {{100, QByteArray("commit\x00\x01", 8)}, {101, QByteArray("request")}, {102, QByteArray()}};
    for (const auto &[id, body] : sent)
        push(quint32(id), body);
    // All three come from one publisher on one topic at one QoS, so they arrive in the order sent
    // and can be compared by index.
    ASSERT_TRUE(waitUntil([this] { return syncData.size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(syncData[i].first, sent[i].first);
        EXPECT_EQ(syncData[i].second, sent[i].second);
    }

    // A second device of the account.
    std::vector<std::pair<int, QByteArray>> receivedByB;
    // Starts from the same callbacks, but needs its own client id, or the broker would drop the
    // first device. Its own handler keeps its arrivals out of syncData.
    auto servicesB = services();
    servicesB.clientId = [] { return randomId("client-b-"); };
    servicesB.receiver.handleSyncData = [&receivedByB](int id, QByteArray body) {
        receivedByB.push_back({id, body});
    };
    Messager other(servicesB);
    other.online();
    ASSERT_TRUE(waitUntil([&other] { return other.receiver() && other.receiver()->isSubscribed(); }));

    syncData.clear();
    // With false the message goes to the account's devices only; with true it goes to the service
    // as well. So the second device receives 100 and 101, and the service only 101.
    messager->receiver()->sendSyncData(uid(), false, 100, QByteArray("to devices"));
    messager->receiver()->sendSyncData(uid(), true, 101, QByteArray("to service"));
    ASSERT_TRUE(waitUntil([&] { return receivedByB.size() == 2 && serviceInbox->received.size() == 1; }));
    EXPECT_EQ(receivedByB[0], (std::pair<int, QByteArray> {100, QByteArray("to devices")}));
    EXPECT_EQ(receivedByB[1], (std::pair<int, QByteArray> {101, QByteArray("to service")}));
    EXPECT_EQ(serviceInbox->received[0].id, 101u);
    EXPECT_EQ(serviceInbox->received[0].topic, QStringLiteral("p/%1/s").arg(uid()));
    EXPECT_EQ(serviceInbox->received[0].body, QByteArray("to service"));
    // No Local: nothing of its own came back.
    ASSERT_TRUE(pushSentinel());
    // The list was cleared before the sends, so the one entry is the sentinel. Had the device
    // heard its own two messages, there would be three.
    EXPECT_EQ(syncData.size(), 1u);
}

// A worker still on the previous account never publishes on this account's topics.
TEST_F(SyncForwardTest, AMessageOfAnotherAccountIsRefused)
{
    goOnline();
    startService();
    // Called on the spot to turn the exception into a text. If nothing is thrown, the comparison
    // below fails with "<no failure>" instead of passing unnoticed.
    const QString refused = [this] {
        try {
            messager->receiver()->sendSyncData(uid() + 1, true, 101, QByteArray("stale"));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }();
    EXPECT_EQ(refused, QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
    // The refusal must not harm the link: the account's own message still goes through, and it is
    // the only one in the service's inbox.
    messager->receiver()->sendSyncData(uid(), true, 101, QByteArray("own"));
    ASSERT_TRUE(waitUntil([this] { return serviceInbox->received.size() == 1; }));
    EXPECT_EQ(serviceInbox->received[0].body, QByteArray("own"));
}

// Uses a fixed account because its cases spell out the topics. That works as long as the suite has
// a single test.
class BadInputTest : public PushFixture
{
protected:
    qint64 uid() const override { return 7003; }
};

// Bad pushes are dropped with one log line each; the connection and the account stay as they were.
TEST_F(BadInputTest, BadPushesAreDroppedAndLoggedOnce)
{
    goOnline();
    startService();
    struct Case
    {
        const char *name;
        QString topic;
        QByteArray payload; // as published, id included
        QString marker;
        int lines;
    };
    // Builds the raw payload by hand. push() puts an id in front of every body, so it could not
    // send the payload that is too short for one.
    const auto framed = [](quint32 id, const QByteArray &body) {
        QByteArray payload;
        writeAppendInt(id, payload);
        return payload + body;
    };
    const QString own = QStringLiteral("p/7003/a");
    // Two bytes cannot hold the 4-byte id. In 0xff 0xff 0xff each byte announces another one, so
    // the number never ends and decoding fails. The last body is well formed, so only its topic
    // keeps it out, and no log line is expected.
    const Case cases[] = {
        {"payload shorter than the id", own, QByteArray("\x00\x06", 2),
            QStringLiteral("message id needs 4 bytes"), 1},
        {"unknown push type", own, framed(55, "x"), QStringLiteral("unknown push 55"), 1},
        {"wallet that does not decode", own, framed(6, QByteArray("\xff\xff\xff", 3)),
            QStringLiteral("undecodable PushWallet"), 1},
        {"push for another account", QStringLiteral("p/7004/a"), framed(6, QByteArray("\x08\x07", 2)),
            QStringLiteral("p/7004/a"), 0},
    };
    // The balance before any bad push; each case must leave it as it is.
    const qint64 ling = Master::ling();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service->publish(c.topic, c.payload, 2, 0);
        ASSERT_TRUE(pushSentinel());
        EXPECT_EQ(countLines(c.marker), c.lines);
        EXPECT_TRUE(messager->isConnected());
        EXPECT_EQ(Master::ling(), ling);
    }
}

class KickoutTest : public PushFixture
{
protected:
    qint64 uid() const override { return 7006; }
};

// Waits for the recorded call instead of a sentinel, since the kick-out closes the link on which a
// sentinel would arrive.
TEST_F(KickoutTest, KickOutOfThisDeviceEndsTheLoginAndThePushLink)
{
    goOnline();
    startService();
    corvane::push::PushKickout kickout;
    // The same id that services() reports as this device, unlike the kick-out in AccountPushTest.
    kickout.set_deviceid(deviceId.toStdString());
    kickout.set_type(corvane::push::deviceDeleted);
    push(2, bytesOf(kickout));
    ASSERT_TRUE(waitUntil([this] { return account.tokenInvalidShown == 1; }));
    // The reason for the kick-out takes the place of the login token, and the account no longer
    // counts as logged in.
    EXPECT_EQ(Master::token(), QStringLiteral("deviceDeleted"));
    EXPECT_FALSE(Master::isUserLogged());
    // The fixture turns closePushLink() into messager->destroy(), after which there is no client
    // left.
    EXPECT_EQ(messager->client(), nullptr);
    EXPECT_FALSE(messager->isConnected());
}

// Works on bare MessageClient objects without a Messager, so each state of link and subscription
// can be reached by itself.
class SendErrorTest : public PushFixture
{
protected:
    qint64 uid() const override { return 7007; }
};

// A send is refused unless the subscriber is attached, the link is up and the subscription acknowledged.
TEST_F(SendErrorTest, SendsAreRefusedUntilTheSubscriptionIsAcknowledged)
{
    startService();
    // Returns the refusal's text, or "sent", so that every state is checked by one comparison.
    const auto attempt = [](MessageSubscriber &subscriber) -> QString {
        try {
            subscriber.sender().sendRawMessage(QStringLiteral("p/7007"), 100, QByteArray("x"));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("sent");
    };
    // Never handed to a client, so its sender has nothing to send through.
    auto detached = std::make_shared<RecordingSubscriber>(QStringLiteral("p/7007/d"));
    EXPECT_EQ(attempt(*detached), QStringLiteral("无法投递消息，原因：订阅未关联客户端"));

    MessageClient::Options options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = channel.section(QLatin1Char(':'), 1).toInt();
    options.clientId = randomId("c-");
    options.userName = QStringLiteral("7007");
    options.passwordGetter = [this] { return password; };
    auto client = MessageClient::create(options);
    auto subscriber = std::make_shared<RecordingSubscriber>(QStringLiteral("p/7007/x"));
    // Attached before connect(): the refusal now names the missing connection instead of the
    // missing client.
    client->subscribe(subscriber);
    EXPECT_EQ(attempt(*subscriber), QStringLiteral("无法投递消息，原因：客户端未连接服务"));

    waitFor(client->connect());
    auto late = std::make_shared<RecordingSubscriber>(QStringLiteral("p/7007/y"));
    // Subscribing on a live link only sends the request. The attempt follows at once, before
    // waitUntil() gives the acknowledgement time to arrive.
    client->subscribe(late);
    EXPECT_EQ(attempt(*late), QStringLiteral("无法投递消息，原因：订阅未成功"));
    ASSERT_TRUE(waitUntil([&late] { return late->isSubscribed(); }));
    EXPECT_EQ(attempt(*late), QStringLiteral("sent"));

    // One client takes a topic only once, even from a different subscriber object.
    EXPECT_THROW(
        client->subscribe(std::make_shared<RecordingSubscriber>(QStringLiteral("p/7007/y"))), AppException);
    // Destroying is final: a subscriber that could send a moment ago is refused, and the client
    // cannot be connected again.
    client->destroy();
    EXPECT_EQ(attempt(*late), QStringLiteral("无法投递消息，原因：客户端未连接服务"));
    EXPECT_THROW(waitFor(client->connect()), AppException);
}
