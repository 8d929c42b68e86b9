#pragma once

#include "module/write/rooming/write_room_desk.h"
#include "util/app_exception.h"

#include <QStringList>

#include <coroutine>
#include <deque>
#include <utility>

// The desktop side of a stay, recorded: every call by name, start at login as a flag, the answers
// of the "离开小黑屋失败" confirmation from a queue (none: closed without a choice). With `holdConfirm`
// the confirmation stays open until `releaseConfirm()`, as a dialog waits for the author.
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
    bool holdConfirm = false;

    // Answers the open confirmation; the stay goes on with the answer before this returns.
    void releaseConfirm()
    {
        holdConfirm = false;
        if (const std::coroutine_handle<> waiting = std::exchange(_heldConfirm, {}))
            waiting.resume();
    }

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
        if (holdConfirm)
            co_await Held {this};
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

private:
    struct Held
    {
        FakeWriteRoomDesk *desk;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { desk->_heldConfirm = waiting; }
        void await_resume() const noexcept { }
    };
    std::coroutine_handle<> _heldConfirm;
};
