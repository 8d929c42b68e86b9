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
