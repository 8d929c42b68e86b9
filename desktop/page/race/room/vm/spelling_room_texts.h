#pragma once

#include "module/spelling/spelling_rank.h"
#include "module/spelling/spelling_types.h"

#include <QString>

#include <optional>
#include <vector>

class SpellingCondition;

// The texts the room's views and dialogs compute from the game: seat tips, ranking lines, the
// floating panel, the end-of-race and battle-report texts.
class SpellingRoomTexts
{
public:
    // Whose eyes a view is drawn for.
    enum class Role { audience, player, owner };

    // How a place number is drawn.
    enum class RankTone { waived, highlight, normal };

    // "房内人数：<seated>/<max>".
    static QString seatHeader(int seated, qint64 max);
    // The seat view's tips line; `rank` is the user's place while the race counts down or runs.
    static QString seatTips(
        Role role, Lifecycle lifecycle, int seated, int prepared, int countdown, int rank);
    // "当前排名：第<rank>名".
    static QString rankLine(int rank);
    // "剩余参赛：<players - waived>/<players>".
    static QString remainingPlayers(int players, int waived);
    // The floating panel's line; empty when nothing is drawn.
    static QString floatLine(bool connected, Lifecycle lifecycle, int countdown, int prepared, int seated);

    // A place mark: "弃" for a waived entry, else the 1-based place.
    static QString rankLabel(int rank, bool waived);
    static RankTone rankTone(int count, int rank, bool waived);
    // Index of the first waived entry of a list whose waived entries come last; none when none is.
    template<typename Entry> static std::optional<int> waivedSeparatorAt(const std::vector<Entry> &entries)
    {
        for (int i = 0; i < int(entries.size()); ++i) {
            if (entries[size_t(i)].waived)
                return i;
        }
        return std::nullopt;
    }

    // The end-of-race dialog.
    static QString finishTitle(bool victory);
    static QString finishContent(const SpellingEndingRank &rank);
    // The battle report's info line for the room's target at the moment it opens.
    static QString reportInfo(const SpellingCondition &condition, const SpellingEnding &ending);
    // The battle report's stone change: "+<n>灵石", "<n>灵石" for a loss, empty for none.
    static QString lingChange(qint64 change);

    // Words of a ranking row: "<n>字".
    static QString words(qint64 words);
};
