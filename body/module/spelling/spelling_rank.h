#pragma once

#include <QString>

#include <optional>
#include <vector>

// One player seated in the room.
struct PlayerAttr
{
    qint64 uid = 0;
    quint32 platform = 0;
    // Left a running race: shown as waived.
    bool left = false;
    bool prepared = false;
    // Seconds before the user may remind the owner again; only on the user's own entry.
    std::optional<int> remindCooldown;
};

// A ranked entry: words never below 0, progress from 0 to 1 in steps of 0.01.
struct SpellingRank
{
    qint64 uid = 0;
    qint64 words = 0;
    double progress = 0;
    bool waived = false;
};

// A player's live record in a race.
struct PlayerRecord : SpellingRank
{
    // Typed within the last 5 seconds.
    bool active = false;
    qint64 lastChangeMs = 0;

    // Waived records after all others, then more words first; equal words keep no defined order.
    bool ranksBefore(const PlayerRecord &other) const
    {
        if (waived != other.waived)
            return !waived;
        return words > other.words;
    }
};

struct SpellingEndingRank : SpellingRank
{
    int place = 0;
    qint64 lingChange = 0;
    bool victory = false;
};

// The result of a finished race in the server's order.
struct SpellingEnding
{
    qint64 totalTime = 0;
    std::vector<SpellingEndingRank> ranks;

    // "<minutes>分钟".
    QString displayTotalTime() const { return QString::number(totalTime / 60) + QStringLiteral("分钟"); }
    std::optional<SpellingEndingRank> getSelfRank(qint64 uid) const
    {
        for (const auto &rank : ranks) {
            if (rank.uid == uid)
                return rank;
        }
        return std::nullopt;
    }
};
