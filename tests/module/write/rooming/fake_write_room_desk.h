#pragma once

#include "module/write/rooming/write_room_desk.h"
#include "util/app_exception.h"

#include <QStringList>

#include <deque>

// The desktop side of a stay, recorded: every call by name, start at login as a flag, the answers
// of the "离开小黑屋失败" confirmation from a queue (none: closed without a choice).
class FakeWriteRoomDesk : public WriteRoomDesk
{
public:
    QStringList calls;
    bool startup = false;
    // Enabling start at login fails with this message when set.
    QString enableFailure;
    // The system keeps start at login off whatever is asked.
    bool startupRefused = false;
    bool locked = false;
    bool captionShown = true;
    std::deque<std::optional<bool>> confirmAnswers;
    QStringList confirmMessages;
    QStringList leaveDialog;

    QCoro::Task<void> enableStartup() override
    {
        calls << QStringLiteral("enableStartup");
        if (!enableFailure.isEmpty())
            throw AppException(enableFailure);
        startup = !startupRefused;
        co_return;
    }
    QCoro::Task<bool> isStartupEnabled() override { co_return startup; }
    QCoro::Task<void> disableStartup() override
    {
        calls << QStringLiteral("disableStartup");
        startup = false;
        co_return;
    }
    QCoro::Task<void> lockWindow() override
    {
        calls << QStringLiteral("lockWindow");
        locked = true;
        co_return;
    }
    QCoro::Task<void> unlockWindow() override
    {
        calls << QStringLiteral("unlockWindow");
        locked = false;
        co_return;
    }
    void raiseWindow() override { calls << QStringLiteral("raiseWindow"); }
    void setCaptionShown(bool shown) override { captionShown = shown; }
    QCoro::Task<std::optional<bool>> confirmLeaveFailed(QString message) override
    {
        confirmMessages << message;
        std::optional<bool> answer;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        co_return answer;
    }
    void showAwayFailure() override { calls << QStringLiteral("showAwayFailure"); }
    void showLeaveDialog(QString target, QString label, QString value) override
    {
        leaveDialog = {target, label, value};
    }
};
