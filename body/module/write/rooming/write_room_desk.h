#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// What a stay needs of the desktop: start at login, the window lock, the window caption and the
// dialogs. The program gives the real one; tests give a recording fake.
class WriteRoomDesk
{
public:
    virtual ~WriteRoomDesk() = default;

    // Start at login, so that a stay survives a restart. A refusal by the system fails with its
    // message ("拒绝访问" when permission is missing).
    virtual QCoro::Task<void> enableStartup() = 0;
    virtual QCoro::Task<bool> isStartupEnabled() = 0;
    virtual QCoro::Task<void> disableStartup() = 0;

    // Locks the window (on top, full screen, off the taskbar, fixed) and undoes it.
    virtual QCoro::Task<void> lockWindow() = 0;
    virtual QCoro::Task<void> unlockWindow() = 0;
    // Shows and focuses the window.
    virtual void raiseWindow() = 0;
    // The program's caption bar and the dialogs' drag strips.
    virtual void setCaptionShown(bool shown) = 0;

    // "离开小黑屋失败" with the message: true "重试", false "放弃挑战", none when closed otherwise.
    virtual QCoro::Task<std::optional<bool>> confirmLeaveFailed(QString message) = 0;
    // "未完成小黑屋": the stay failed because the author stayed away too long.
    virtual void showAwayFailure() = 0;
    // The leave dialog of a completed stay.
    virtual void showLeaveDialog(QString target, QString label, QString value) = 0;
};
