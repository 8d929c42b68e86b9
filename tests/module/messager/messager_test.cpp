#include "push_fixture.h"
#include "testkit/closed_port.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Lets the event loop run for a while (to see that nothing happens).
void settle(int ms = 150)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What the log file holds so far.
QString logText()
{
    CommonLog::flush();
    QFile file(CommonLog::currentLogFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A broker that answers every CONNECT with a refusal of the given MQTT 5 reason code.
class RefusingBroker : public QTcpServer
{
public:
    explicit RefusingBroker(quint8 reasonCode)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, reasonCode] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connects;
                connect(socket, &QTcpSocket::readyRead, socket, [socket, reasonCode] {
                    socket->readAll();
                    const char connack[] = {0x20, 0x03, 0x00, char(reasonCode), 0x00};
                    socket->write(connack, sizeof connack);
                    socket->flush();
                    socket->disconnectFromHost();
                });
            }
        });
    }
    int connects = 0;
};

} // namespace

class MessagerTest : public PushFixture
{
protected:
    qint64 uid() const override { return uidInSuite(7201); }
};

// The back-off table: once at once, then 2, 4 … 128 seconds; a success after a timed retry resets it
// and the subscription is renewed (with a checkout) on the new connection.
TEST_F(MessagerTest, BrokerRestartReconnectsByTheBackOffTableAndResubscribes)
{
    TestBroker broker;
    broker.start();
    channel = QStringLiteral("127.0.0.1:%1").arg(broker.port());
    password = broker.password();
    token = password;
    goOnline();
    ASSERT_TRUE(waitUntil([this] { return checkouts == 1; }));
    EXPECT_EQ(messager->retryCount(), -1);

    broker.stop();
    // Failure 1 is retried at once, and that retry is failure 2: a wait of 2 s.
    ASSERT_TRUE(waitUntil([this] { return messager->retryCount() == 1; }));
    EXPECT_FALSE(messager->isConnected());
    struct Step
    {
        const char *name;
        int waitSeconds;
        int retryAfter;
    };
    const Step steps[] = {
        {"failure 3 after 2 s", 2, 2},
        {"failure 4 after 4 s", 4, 3},
        {"failure 5 after 8 s", 8, 4},
        {"failure 6 after 16 s", 16, 5},
        {"failure 7 after 32 s", 32, 6},
        {"failure 8 after 64 s", 64, 7},
        {"failure 9 after 128 s", 128, 8},
        {"failure 10 still after 128 s", 128, 9},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        scheduler.advance(step.waitSeconds * 1000 - 1);
        settle();
        EXPECT_EQ(messager->retryCount(), step.retryAfter - 1) << "retried too early";
        scheduler.advance(1);
        ASSERT_TRUE(waitUntil([&] { return messager->retryCount() == step.retryAfter; }));
    }

    broker.start();
    scheduler.advance(128 * 1000);
    ASSERT_TRUE(waitUntil([this] { return messager->isConnected() && checkouts == 2; }));
    EXPECT_EQ(messager->retryCount(), -1);
    EXPECT_TRUE(messager->receiver()->isSubscribed());
    EXPECT_EQ(connectivity.first(), true);
    EXPECT_EQ(connectivity.last(), true);
}

// mosquitto answers a wrong password with 0x87 (not authorised): the token is refreshed once and the
// connect repeated at once.
TEST_F(MessagerTest, NotAuthorisedRefreshesTheTokenOnce)
{
    token = QStringLiteral("stale-token");
    goOnline();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(messager->isConnected());
    EXPECT_EQ(checkouts, 1);
    // Connected again: no retry is counted or scheduled for the refused attempt.
    settle();
    EXPECT_EQ(messager->retryCount(), -1);
    EXPECT_TRUE(messager->isConnected());
}

// 0x86 (bad user name or password) is not a stale token: no refresh, the back-off goes on.
TEST_F(MessagerTest, BadUserNameOrPasswordDoesNotRefreshTheToken)
{
    RefusingBroker refusing(0x86);
    channel = QStringLiteral("127.0.0.1:%1").arg(refusing.serverPort());
    messager = std::make_unique<Messager>(services());
    messager->online();
    ASSERT_TRUE(waitUntil([this] { return messager->retryCount() == 1; }));
    EXPECT_EQ(refusing.connects, 2);
    EXPECT_EQ(messager->client()->getConnectionStatus().reasonCode, Messager::badUserNameOrPassword);
    EXPECT_EQ(refreshes, 0);

    RefusingBroker notAuthorised(0x87);
    channel = QStringLiteral("127.0.0.1:%1").arg(notAuthorised.serverPort());
    messager->online();
    ASSERT_TRUE(waitUntil([this] { return refreshes == 1; }));
    // Refused again with the new token: the back-off goes on to its timed retry, with no second
    // refresh.
    ASSERT_TRUE(waitUntil([this] { return messager->retryCount() == 1; }));
    settle();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(messager->retryCount(), 1);
}

// The debug log tells the connection's story without the password.
TEST_F(MessagerTest, TheLogNeverHoldsThePassword)
{
    debug = true;
    token = QStringLiteral("stale-token-a1b2c3");
    goOnline();
    messager->receiver()->sendSyncData(uid(), true, 101, QByteArray("x"));
    messager->client()->disconnect();
    ASSERT_TRUE(waitUntil([this] { return messager->isConnected(); }));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("消息服务::执行连接 host:127.0.0.1")));
    EXPECT_TRUE(log.contains(QStringLiteral("username:%1\n").arg(uid())));
    EXPECT_TRUE(log.contains(QStringLiteral("消息服务::连接成功 code:Success\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("消息服务::发布消息")));
    EXPECT_FALSE(log.contains(password));
    EXPECT_FALSE(log.contains(QStringLiteral("stale-token-a1b2c3")));
}

// A connect that cannot reach the broker is logged as the network's failure, not the client's.
TEST_F(MessagerTest, AnUnreachableBrokerIsLoggedAsASocketFailure)
{
    debug = true;
    channel = QStringLiteral("nohost.invalid:1883");
    messager = std::make_unique<Messager>(services());
    messager->online();
    ASSERT_TRUE(waitUntil([this] { return messager->retryCount() == 1; }));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("消息服务::连接异常：Socket异常 host lookup failed")));
    EXPECT_FALSE(log.contains(QStringLiteral("客户端异常")));
}

// Why the link is down reaches the log and the sync indicator in the author's words, not as a bare
// status code: TLS spoken to a broker that speaks plain MQTT (it drops the greeting), a port nothing
// listens on, a login the broker refuses, a host that is not found.
TEST_F(MessagerTest, WhyTheLinkIsDownIsToldInTheAuthorsWords)
{
    ClosedPort closed;
    RefusingBroker refusing(0x86);
    const struct
    {
        const char *name;
        QString channel;
        bool plainTcp;
        QString failure;
    } cases[] = {
        {"tls_on_a_plain_broker", SharedBroker::channel(), false,
            QStringLiteral("推送连接失败：TLS握手失败")},
        {"closed_port", QStringLiteral("127.0.0.1:%1").arg(closed.port()), true,
            QStringLiteral("推送连接失败：服务器拒绝连接")},
        {"closed_port_over_tls", QStringLiteral("127.0.0.1:%1").arg(closed.port()), false,
            QStringLiteral("推送连接失败：服务器拒绝连接")},
        {"bad_password", QStringLiteral("127.0.0.1:%1").arg(refusing.serverPort()), true,
            QStringLiteral("推送连接失败：用户名或密码错误")},
        {"host_not_found", QStringLiteral("nohost.invalid:1883"), true,
            QStringLiteral("推送连接失败：找不到服务器")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel = c.channel;
        Messager::Services given = services();
        given.allowPlainTcp = [plain = c.plainTcp] { return plain; };
        messager = std::make_unique<Messager>(given);
        messager->online();
        ASSERT_TRUE(waitUntil([this] { return messager->retryCount() == 1; }));
        EXPECT_FALSE(messager->isConnected());
        EXPECT_EQ(messager->failureText(), c.failure);
        const QRegularExpression line(QStringLiteral("MessageClient#connect:disconnected 0x[0-9a-f]{2} ")
            + QRegularExpression::escape(c.failure));
        EXPECT_TRUE(logText().contains(line)) << logText().right(600).toStdString();
        messager.reset();
    }
    // A connection that comes up forgets the failure.
    channel = SharedBroker::channel();
    goOnline();
    EXPECT_EQ(messager->failureText(), QString());
}

TEST_F(MessagerTest, AnUnreadablePushAddressLeavesNoConnection)
{
    const char *const addresses[] = {"127.0.0.1", "127.0.0.1:port", ":1883", ""};
    for (const char *address : addresses) {
        SCOPED_TRACE(address);
        toasts.clear();
        channel = QString::fromLatin1(address);
        messager = std::make_unique<Messager>(services());
        messager->online();
        EXPECT_EQ(messager->client(), nullptr);
        EXPECT_EQ(toasts, QStringList {QStringLiteral("消息服务异常，推送地址无效")});
        waitFor(messager->connect());
        EXPECT_EQ(toasts.last(), QStringLiteral("未配置服务"));
    }
}

// A session stays bound to its connection: after a new online() it is down and refuses to send.
TEST_F(MessagerTest, SessionsFollowTheirConnection)
{
    messager = std::make_unique<Messager>(services());
    EXPECT_THROW(waitFor(messager->createSession()), AppException);
    messager->online();
    MessageSession session = waitFor(messager->createSession());
    EXPECT_TRUE(session.isConnected());
    auto room = std::make_shared<RecordingSubscriber>(QStringLiteral("p/%1/room").arg(uid()));
    session.subscribe({room});
    ASSERT_TRUE(waitUntil([&room] { return room->isSubscribed(); }));

    messager->online();
    EXPECT_FALSE(session.isConnected());
    try {
        room->sender().sendRawMessage(QStringLiteral("p/%1/room").arg(uid()), 1, QByteArray());
        ADD_FAILURE() << "sent on a dropped connection";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法投递消息，原因：客户端未连接服务"));
    }
}
