#include "testkit/scoped_environment.h"
#include "tool/config/app_config.h"

#include <functional>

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

// Keys and secrets shared with the services or support come from the build alone: a value put into
// the program's environment at run time changes none of them, while the hosts still follow it.
TEST(AppConfigTest, KeysAndSecretsIgnoreTheEnvironment)
{
    struct Case
    {
        const char *name;
        std::function<QString()> read;
        bool buildOnly;
    } cases[] = {
        {"CORVANE_ROOM_UNLOCK_KEY", &AppConfig::roomUnlockKey, true},
        {"CORVANE_SIGN_RC", &AppConfig::signRc, true},
        {"CORVANE_SIGN_SR", &AppConfig::signSr, true},
        {"CORVANE_SIGN_CC", &AppConfig::signCc, true},
        {"CORVANE_SIGN_SC", &AppConfig::signSc, true},
        {"CORVANE_MEMBER_SECRET", &AppConfig::memberSecret, true},
        {"CORVANE_TASK_SECRET", &AppConfig::taskSecret, true},
        {"CORVANE_SOUND_PACK_PASSWORD", &AppConfig::soundPackPassword, true},
        {"CORVANE_QQ_CLIENT_SECRET", &AppConfig::qqClientSecret, true},
        {"CORVANE_WX_APP_SECRET", &AppConfig::wxAppSecret, true},
        {"CORVANE_WB_CLIENT_SECRET", &AppConfig::wbClientSecret, true},
        {"CORVANE_APP_HOST", &AppConfig::appHost, false},
        {"CORVANE_SYNC_HOST", &AppConfig::syncHost, false},
        {"CORVANE_QQ_HOST", &AppConfig::qqHost, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString built = c.read();
        const QString planted = QStringLiteral("planted-") + QString::fromLatin1(c.name);
        ScopedEnvironment environment;
        environment.set(c.name, planted);
        EXPECT_EQ(AppConfig::isBuildOnly(c.name), c.buildOnly);
        EXPECT_EQ(c.read(), c.buildOnly ? built : planted);
        EXPECT_EQ(AppConfig::value(c.name), c.read());
    }
}
