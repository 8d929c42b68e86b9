#pragma once

#include <QString>

#include <array>

// The ways a page meets a theme: the program started in it, switched to it while the page shows, and
// switched back to the day.
namespace testkit {

struct ThemeWay
{
    const char *name;
    QString startIn;
    QString showIn;
};

inline const std::array<ThemeWay, 3> &themeWays()
{
    static const std::array<ThemeWay, 3> ways {{
        {"night at start", QStringLiteral("night"), QStringLiteral("night")},
        {"switched to night", QStringLiteral("day"), QStringLiteral("night")},
        {"switched back to day", QStringLiteral("night"), QStringLiteral("day")},
    }};
    return ways;
}

} // namespace testkit
