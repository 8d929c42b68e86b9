#include "testkit/scoped_environment.h"
#include "tool/config/app_config.h"

#include <gtest/gtest.h>

TEST(AppConfigTest, EnvironmentOverridesTheBuildValue)
{
    EXPECT_EQ(AppConfig::soundPackPassword(), QStringLiteral("rundleko3962,%?+"));
    qputenv("CORVANE_APP_HOST", "http://127.0.0.1:8080");
    EXPECT_EQ(AppConfig::appHost(), QStringLiteral("http://127.0.0.1:8080"));
    qunsetenv("CORVANE_APP_HOST");
    EXPECT_EQ(AppConfig::appHost(), QString());
}

// How the push broker is reached is a deployment setting: TLS with the system's authorities unless
// the build or the environment says otherwise; a switch reads "ON", "1", "true" or "yes" as on.
TEST(AppConfigTest, ThePushBrokerSettings)
{
    ScopedEnvironment env;
    env.set("CORVANE_PUSH_PLAIN_TCP", std::nullopt);
    env.set("CORVANE_PUSH_CA_FILE", std::nullopt);
    EXPECT_FALSE(AppConfig::pushPlainTcp()) << "TLS unless the deployment allows plain TCP";
    EXPECT_EQ(AppConfig::pushCaFile(), QString());
    const struct
    {
        const char *value;
        bool on;
    } switches[] = {{"ON", true}, {"1", true}, {"true", true}, {"Yes", true}, {"OFF", false}, {"0", false},
        {"", false}, {"no", false}};
    for (const auto &s : switches) {
        SCOPED_TRACE(s.value);
        env.set("CORVANE_PUSH_PLAIN_TCP", QString::fromLatin1(s.value));
        EXPECT_EQ(AppConfig::pushPlainTcp(), s.on);
    }
    env.set("CORVANE_PUSH_CA_FILE", QStringLiteral("/etc/corvane/push-ca.pem"));
    EXPECT_EQ(AppConfig::pushCaFile(), QStringLiteral("/etc/corvane/push-ca.pem"));
}
