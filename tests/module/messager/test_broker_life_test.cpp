#include "testkit/broker/test_broker.h"
#include "testkit/own_process.h"
#include "testkit/scoped_environment.h"
#include "testkit/wait.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Where the own process writes its broker's pid: a file in a folder of the test's process, handed on by
// the environment (the own process runs the test again from its start).
constexpr const char *brokerPidVariable = "CORVANE_TEST_BROKER_PID_FILE";

// Whether the broker answers a CONNECT (MQTT 5, no user) with its CONNACK. The kernel alone accepts a
// connection on the broker's port; only the broker's own code answers, and a broker with a SIGKILL
// pending never does.
bool brokerAnswers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(-1))
        return false;
    const char connect[] {0x10, 13, 0, 4, 'M', 'Q', 'T', 'T', 5, 0x02, 0, 60, 0, 0, 0};
    socket.write(connect, sizeof connect);
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(-1))
            return false;
    }
    return socket.read(1) == QByteArray(1, char(0x20));
}

// Started on a thread that has ended since (and is gone from the process), the broker still answers;
// its pid goes to the file the test named.
void startOnEndedThread()
{
    auto *broker = new TestBroker; // left to the process's end, which ends the broker
    pid_t startedOn = 0;
    std::thread starting([&] {
        startedOn = pid_t(::syscall(SYS_gettid));
        broker->start();
    });
    starting.join();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString task = QStringLiteral("/proc/self/task/%1").arg(startedOn);
    ASSERT_TRUE(waitUntil([&task] { return !QFileInfo::exists(task); })) << "the starting thread stayed";
    EXPECT_TRUE(brokerAnswers(broker->port())) << "the broker ended with the thread that started it";
    QFile pidFile(qEnvironmentVariable(brokerPidVariable));
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
    pidFile.write(QByteArray::number(broker->processId()));
}

} // namespace

// The test's own broker lives as long as the process that started it, whichever of its threads started
// it, and no longer: a test binary that ends leaves no mosquitto behind.
TEST(TestBrokerLife, OutlivesItsStartingThreadAndEndsWithTheProcess)
{
    QTemporaryDir shared;
    ScopedEnvironment environment;
    if (!qEnvironmentVariableIsSet(brokerPidVariable))
        environment.set(brokerPidVariable, shared.filePath(QStringLiteral("broker.pid")));
    QTemporaryDir own;
    EXPECT_IN_OWN_PROCESS(startOnEndedThread(), own.path().toStdString());

    QFile pidFile(qEnvironmentVariable(brokerPidVariable));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly)) << "the own process wrote no broker pid";
    const pid_t broker = pid_t(pidFile.readAll().toLongLong());
    ASSERT_GT(broker, 0);
    const int handle = int(::syscall(SYS_pidfd_open, broker, 0));
    if (handle < 0) {
        EXPECT_EQ(errno, ESRCH) << std::strerror(errno);
        return; // already gone
    }
    // Its end is waited for; the bound only ends a wait for a broker that stays.
    pollfd end {handle, POLLIN, 0};
    const int ready = ::poll(&end, 1, 60000);
    ::close(handle);
    EXPECT_EQ(ready, 1) << "the broker (pid " << broker << ") outlived the process that started it";
}
