#include "push_fixture.h"
#include "testkit/case_name.h"

#include <QHostInfo>

// The broker's certificate and the authority the link is given, made with openssl at the start of
// the suite: the link connects only to a certificate of the given authority that names the host.
class PushTlsTest : public PushFixture
{
protected:
    qint64 uid() const override { return 7008; }

    static void SetUpTestSuite()
    {
        broker = new TestBroker;
        namedPort = broker->addTlsListener(QStringLiteral("IP:127.0.0.1"));
        localhostPort = broker->addTlsListener(QStringLiteral("DNS:localhost"));
        elsewherePort = broker->addTlsListener(QStringLiteral("DNS:elsewhere.example"));
        strangerCa = broker->makeAuthority(QStringLiteral("stranger-ca"));
        broker->start();
    }

    static void TearDownTestSuite()
    {
        delete broker;
        broker = nullptr;
    }

    // Waits for the attempt's outcome, not for a time: the link subscribed, or it was refused at
    // once and once more and now waits for a back-off on the test's clock, which never moves by
    // itself. The bound only ends a hang. True when subscribed.
    bool connectOutcome()
    {
        const auto subscribed
            = [this] { return messager->receiver() && messager->receiver()->isSubscribed(); };
        const auto decided = [&] { return subscribed() || messager->retryCount() >= 1; };
        EXPECT_TRUE(waitUntil(decided, 300000)) << "no outcome";
        return subscribed();
    }

    static inline TestBroker *broker = nullptr;
    static inline int namedPort = 0;
    static inline int localhostPort = 0;
    static inline int elsewherePort = 0;
    static inline QString strangerCa;
};

struct TlsCase
{
    std::string name;
    // The address the link is given: 127.0.0.1, or a name that is looked up first.
    std::string host;
    // What the broker's certificate names.
    enum class Names { address, localhost, elsewhere } names;
    enum class Authority { broker, stranger, system } authority;
    bool connects;
};

void PrintTo(const TlsCase &c, std::ostream *os)
{
    *os << c.name;
}

class PushTlsCaseTest
    : public PushTlsTest
    , public testing::WithParamInterface<TlsCase>
{
};

TEST_P(PushTlsCaseTest, ConnectsOnlyToATrustedCertificateForTheHost)
{
    const TlsCase &c = GetParam();
    if (c.host == "localhost") {
        const QList<QHostAddress> found = QHostInfo::fromName(QStringLiteral("localhost")).addresses();
        if (found.isEmpty() || found.first() != QHostAddress(QHostAddress::LocalHost))
            GTEST_SKIP() << "localhost is not 127.0.0.1 first here, where the test broker listens";
    }
    const int port = c.names == TlsCase::Names::address ? namedPort
        : c.names == TlsCase::Names::localhost          ? localhostPort
                                                        : elsewherePort;
    channel = QStringLiteral("mqtts://%1:%2").arg(QString::fromStdString(c.host)).arg(port);
    password = broker->password();
    token = password;
    const QString ca = c.authority == TlsCase::Authority::broker ? broker->caFile()
        : c.authority == TlsCase::Authority::stranger            ? strangerCa
                                                                 : QString();
    Messager::Services given = services();
    // TLS is asked for by the address; a deployment that allows plain TCP does not change that.
    given.allowPlainTcp = [] { return true; };
    given.caFile = [ca] { return ca; };
    messager = std::make_unique<Messager>(given);
    messager->online();
    const bool subscribed = connectOutcome();
    if (c.connects) {
        ASSERT_TRUE(subscribed) << "refused: "
                                << messager->client()->getConnectionStatus().text().toStdString();
        EXPECT_EQ(checkouts, 1);
        return;
    }
    // Refused at once and once more; then the back-off waits on the test's clock.
    ASSERT_EQ(messager->retryCount(), 1)
        << "connected " << messager->isConnected() << " connecting " << messager->isConnecting() << " retry "
        << messager->retryCount() << " status "
        << messager->client()->getConnectionStatus().text().toStdString();
    EXPECT_FALSE(messager->isConnected());
    EXPECT_EQ(checkouts, 0);
    EXPECT_EQ(refreshes, 0) << "a refused certificate is no reason to refresh the token";
}

INSTANTIATE_TEST_SUITE_P(Certificates, PushTlsCaseTest,
    testing::Values(
        TlsCase {"trusted_authority", "127.0.0.1", TlsCase::Names::address, TlsCase::Authority::broker, true},
        TlsCase {
            "another_authority", "127.0.0.1", TlsCase::Names::address, TlsCase::Authority::stranger, false},
        TlsCase {"system_certificates_only", "127.0.0.1", TlsCase::Names::address, TlsCase::Authority::system,
            false},
        TlsCase {"certificate_for_another_host", "127.0.0.1", TlsCase::Names::elsewhere,
            TlsCase::Authority::broker, false},
        // A name is looked up first and the library given the address: the certificate is still
        // checked against the name.
        TlsCase {"looked_up_name", "localhost", TlsCase::Names::localhost, TlsCase::Authority::broker, true},
        TlsCase {"looked_up_name_other_certificate", "localhost", TlsCase::Names::elsewhere,
            TlsCase::Authority::broker, false},
        TlsCase {"looked_up_name_certificate_for_its_address", "localhost", TlsCase::Names::address,
            TlsCase::Authority::broker, false}),
    testkit::CaseName());

// Without an explicit scheme, an address is reached over TLS unless the deployment allows plain TCP:
// a plain broker port then never sees a login.
TEST_F(PushTlsTest, APlainAddressUsesTlsUnlessPlainTcpIsAllowed)
{
    channel = QStringLiteral("127.0.0.1:%1").arg(broker->port());
    password = broker->password();
    token = password;
    Messager::Services given = services();
    given.allowPlainTcp = [] { return false; };
    given.caFile = [] { return broker->caFile(); };
    messager = std::make_unique<Messager>(given);
    messager->online();
    EXPECT_FALSE(connectOutcome());
    EXPECT_EQ(messager->retryCount(), 1);
    EXPECT_FALSE(messager->isConnected());

    channel = QStringLiteral("127.0.0.1:%1").arg(namedPort);
    messager = std::make_unique<Messager>(given);
    messager->online();
    EXPECT_TRUE(connectOutcome());
}
