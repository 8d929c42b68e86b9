#pragma once

#include "module/write/rooming/write_room.h"
#include "module/write/rooming/write_room_desk.h"

#include <QObject>
#include <QPointer>

class PowerActions;
class StartupRegistration;
class WindowLock;

// The write room of the program: the stay with the desktop's window lock, start at login, the
// awake screen, its prompts and dialogs, and the focus watch. One lives with the main window; it
// installs its room as the program's.
class AppWriteRoom
    : public QObject
    , public WriteRoomDesk
{
    Q_OBJECT

public:
    AppWriteRoom(
        WindowLock &lock, StartupRegistration &startup, PowerActions &power, QObject *parent = nullptr);
    ~AppWriteRoom() override;

    // The installed one, none before the main window exists.
    static AppWriteRoom *instance();

    WriteRoom &room() { return _room; }
    PowerActions &power() { return _power; }

    // The shut-down dialog of the writing page's caption.
    void showShutdownDialog();

    QCoro::Task<void> enableStartup() override;
    QCoro::Task<bool> isStartupEnabled() override;
    QCoro::Task<void> disableStartup() override;
    QCoro::Task<void> lockWindow() override;
    QCoro::Task<void> unlockWindow() override;
    void raiseWindow() override;
    void setCaptionShown(bool shown) override;
    QCoro::Task<std::optional<bool>> confirmLeaveFailed(QString message) override;
    void showAwayFailure() override;
    void showLeaveDialog(QString target, QString label, QString value) override;

private:
    WindowLock &_lock;
    StartupRegistration &_startup;
    PowerActions &_power;
    WriteRoom _room;
};
