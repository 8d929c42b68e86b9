/*
 * Exercises the channel between two starts of the program inside one process, over real local
 * sockets. It covers the JSON form of an argument list, the text shown for a repeated start, and
 * the server's path from listen through duplicateStart to deliverTo. Tests that open a channel put
 * the process id in its name, so test processes running side by side do not meet on one socket.
 * Client and server share a thread, so a test writes first and then waits for the signal.
 */
#include "platform/single_instance.h"
#include "testkit/case_name.h"
#include "testkit/wait.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, MessageIsOneJsonArrayOfTexts)
{
    EXPECT_EQ(SingleInstance::encode({QStringLiteral("a"), QStringLiteral("链接")}),
        QByteArray("[\"a\",\"链接\"]"));
    EXPECT_EQ(SingleInstance::encode({}), QByteArray("[]"));
    // Elements that are not texts are turned into text rather than dropped: 1 gives "1" and true
    // gives "true".
    EXPECT_EQ(SingleInstance::decode("[\"a\",1,true]"), (QStringList {"a", "1", "true"}));
    // Bytes that do not parse give an empty list, not an exception.
    EXPECT_TRUE(SingleInstance::decode("not json").isEmpty());
}

struct TextCase
{
    const char *name;
    QStringList arguments;
    const char *text;
};

class DuplicateTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DuplicateTextTest, ListsTheArgumentsInBrackets)
{
    EXPECT_EQ(SingleInstance::duplicateText(GetParam().arguments), QString::fromUtf8(GetParam().text));
}

// Without arguments the brackets are left out altogether; with "a" and "b" they hold both, joined
// by a comma and a space.
INSTANTIATE_TEST_SUITE_P(Texts, DuplicateTextTest,
    ::testing::Values(TextCase {"NoArguments", {}, "请勿重复启动墨岚创作！"},
        TextCase {"OneLink", {"zerapond://hint?type=toast"},
            "请勿重复启动墨岚创作！([zerapond://hint?type=toast])"},
        TextCase {"TwoArguments", {"a", "b"}, "请勿重复启动墨岚创作！([a, b])"}),
    testkit::CaseName());

TEST(SingleInstanceTest, SecondStartHandsItsArgumentsToTheFirst)
{
    const QString name = QStringLiteral("zerapond-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance second(name);
    EXPECT_FALSE(second.handOver({QStringLiteral("x")})); // nobody serves yet

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(
        &first, &SingleInstance::duplicateStart, [&](const QStringList &args) { received << args; });

    // The hand-over blocks briefly on the client side, so the server answers from the loop.
    QLocalSocket client;
    // The client does by hand what a second start does; all it sends is the encoded list.
    client.connectToServer(first.fullServerName());
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(SingleInstance::encode({QStringLiteral("zerapond://spelling/invite?roomNo=1")}));
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    // An ASSERT, because first() must not be called on an empty list; it also shows that one
    // connection gives one signal.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), (QStringList {"zerapond://spelling/invite?roomNo=1"}));
}

// Connects to the channel, says `message` (nothing when empty) and closes.
bool sayOnChannel(const QString &server, const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(1000))
        return false;
    if (!message.isEmpty()) {
        socket.write(message);
        socket.flush();
    }
    socket.disconnectFromServer();
    // True means that the connection was made, not that the server has read the message; callers
    // wait for that themselves.
    return true;
}

// The starter asks whether the program runs by connecting and closing without a word: that is no start.
TEST(SingleInstanceTest, AConnectionClosedWithoutAWordIsNoSecondStart)
{
    const QString name = QStringLiteral("zerapond-probe-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(
        &first, &SingleInstance::duplicateStart, [&](const QStringList &args) { received << args; });

    ASSERT_TRUE(sayOnChannel(first.fullServerName(), QByteArray()));
    // A start without arguments still says "[]"; the last start shows what came before it.
    ASSERT_TRUE(sayOnChannel(first.fullServerName(), SingleInstance::encode({})));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    ASSERT_TRUE(sayOnChannel(first.fullServerName(), SingleInstance::encode({QStringLiteral("last")})));
    // last() needs a filled list, which the wait before this send has ensured.
    ASSERT_TRUE(waitUntil([&] { return received.last() == QStringList {QStringLiteral("last")}; }));
    // Had the silent connection counted as a start, the list would hold three entries: {}, {} and
    // {"last"}.
    EXPECT_EQ(received, (QList<QStringList> {{}, {"last"}}));
}

// The channel lives in the user's own runtime folder, where another account cannot take its place.
TEST(SingleInstanceTest, ChannelLivesInTheUsersRuntimeFolder)
{
    SingleInstance instance(QStringLiteral("zerapond-test-place-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(instance.listen());
    // The full server name is a file path here, so the socket can be looked up like a file.
    const QFileInfo socket(instance.fullServerName());
    EXPECT_TRUE(socket.exists());
    EXPECT_EQ(socket.absolutePath(),
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).absoluteFilePath());
}

// A program that crashed leaves its channel behind; the next start must serve it anyway.
TEST(SingleInstanceTest, LeftoverChannelDoesNotBlockTheNextStart)
{
    const QString name = QStringLiteral("zerapond-test-stale-%1").arg(QCoreApplication::applicationPid());
    // The path is known without listening, so the leftover can be put there before anybody serves.
    const QString place = SingleInstance(name).fullServerName();
    {
        // A plain file plays the dead socket: it takes the path, but nothing accepts connections
        // on it.
        QFile leftover(place);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance next(name);
    // The leftover must not pass for a running program, or this start would hand over to nobody.
    EXPECT_FALSE(next.handOver({}));
    ASSERT_TRUE(next.listen());
    QLocalSocket client;
    client.connectToServer(next.fullServerName());
    // A real connection proves that listen took over the path and did not merely return true.
    EXPECT_TRUE(client.waitForConnected(1000));
}

// A second start that arrives before the main window exists waits for it instead of being lost.
TEST(SingleInstanceTest, StartsBeforeTheWindowAreDeliveredOnceItExists)
{
    SingleInstance first(QStringLiteral("zerapond-test-early-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(first.listen());
    int arrived = 0;
    // duplicateStart fires whether or not a window is there, so this count tells when a start has
    // come in.
    QObject::connect(&first, &SingleInstance::duplicateStart, [&] { ++arrived; });
    // A failed ASSERT in here leaves only the lambda, not the test.
    const auto send = [&](const QStringList &args) {
        // Taken before sending, so that the wait sees this start and not an earlier one.
        const int before = arrived;
        QLocalSocket client;
        client.connectToServer(first.fullServerName());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(SingleInstance::encode(args));
        client.flush();
        client.disconnectFromServer();
        ASSERT_TRUE(waitUntil([&] { return arrived != before; }));
        ASSERT_EQ(arrived, before + 1);
    };

    send({QStringLiteral("a")});
    send({});
    // The start without arguments is kept too: {"a"} and {} make two.
    EXPECT_EQ(first.pendingCount(), 2);

    QList<QStringList> shown;
    // On the heap, so that it can be destroyed half-way through the test.
    auto window = std::make_unique<QObject>();
    // The waiting starts are handed over within this call, in the order they came; the check below
    // does not wait.
    first.deliverTo(window.get(), [&](const QStringList &args) { shown << args; });
    EXPECT_EQ(shown, (QList<QStringList> {{QStringLiteral("a")}, {}}));
    EXPECT_EQ(first.pendingCount(), 0);

    send({QStringLiteral("b")});
    EXPECT_EQ(shown.size(), 3);

    // Once the window is gone, starts queue again: shown stays at 3 and pendingCount rises from 0
    // to 1.
    window.reset();
    send({QStringLiteral("c")});
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(first.pendingCount(), 1);
}

} // namespace
