#pragma once

#include "module/spelling/spelling_rank.h"

#include <QString>

#include <optional>

// What the pages hear of a room's game; every operation does nothing unless overridden.
class SpellingCallback
{
public:
    virtual ~SpellingCallback() = default;

    // Each countdown second from 10 down to 0.
    virtual void onStart(int countdown) { }
    virtual void onFinish(const SpellingEnding &ending) { }
    // reenterRoomNo: the room to enter again (only after the system removed the user).
    virtual void onLeave(int reason, const QString &title, const std::optional<QString> &info,
        std::optional<qint64> reenterRoomNo)
    { }
    virtual void onError(const QString &info) { }
    virtual void onRemind() { }
    virtual void onBecomeOwner(const QString &text) { }
    virtual void onInfoChange() { }
    virtual void onNextGame() { }
};
