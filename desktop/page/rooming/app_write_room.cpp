/*
 * Carries out what the write room asks of the desktop: window lock, start at login, caption and
 * dialogs. The object passes itself to its `WriteRoom` as the desk, and the room calls back
 * through the overrides, most of which forward to the services given at construction. In the other
 * direction, a change of the application state away from active is reported to the room. Those
 * services are held by reference and must outlive this object.
 */
#include "desktop/page/rooming/app_write_room.h"

#include "desktop/page/rooming/write_room_leave_dialog.h"
#include "desktop/page/rooming/write_room_shutdown_dialog.h"
#include "desktop/tool/rooming/power_actions.h"
#include "desktop/tool/rooming/startup_registration.h"
#include "desktop/tool/rooming/window_lock.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/scaffold/window_chrome.h"

#include <QGuiApplication>

namespace {

// Holds the current instance in a guarded pointer, which turns null by itself when the object is
// destroyed. The first call also registers a reset with `GlobalSlate`.
QPointer<AppWriteRoom> &installed()
{
    static QPointer<AppWriteRoom> room;
    static const GlobalSlate::Member joined("AppWriteRoom", [] { room = nullptr; });
    return room;
}

} // namespace

// `_room` is declared after the service references, so they are already bound when it receives
// this object as its desk.
AppWriteRoom::AppWriteRoom(
    WindowLock &lock, StartupRegistration &startup, PowerActions &power, QObject *parent)
    : QObject(parent)
    , _lock(lock)
    , _startup(startup)
    , _power(power)
    , _room(*this)
{
    installed() = this;
    installRoomingInstance(&_room);
    // Another program took the focus: the stay brings the window back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Any state but active counts, so hidden, inactive and suspended all reach the room as a
        // blur.
        if (state != Qt::ApplicationActive)
            _room.onWindowBlur();
    });
}

AppWriteRoom::~AppWriteRoom()
{
    // Removes the registration only if it is still this room's; one installed later stays in
    // place.
    if (roomingInstance() == &_room)
        installRoomingInstance(nullptr);
}

AppWriteRoom *AppWriteRoom::instance()
{
    return installed();
}

void AppWriteRoom::showShutdownDialog()
{
    auto *dialog = new WriteRoomShutdownDialog(_power);
    dialog->open();
}

QCoro::Task<void> AppWriteRoom::enableStartup()
{
    co_await _startup.enable();
}

QCoro::Task<bool> AppWriteRoom::isStartupEnabled()
{
    const bool enabled = co_await _startup.isEnabled();
    co_return enabled;
}

QCoro::Task<void> AppWriteRoom::disableStartup()
{
    co_await _startup.disable();
}

QCoro::Task<void> AppWriteRoom::lockWindow()
{
    co_await _lock.lock();
}

QCoro::Task<void> AppWriteRoom::unlockWindow()
{
    co_await _lock.unlock();
}

void AppWriteRoom::raiseWindow()
{
    _lock.raise();
}

void AppWriteRoom::setCaptionShown(bool shown)
{
    WindowChrome::setEnabled(shown);
}

// Answers in three ways: empty when the dialog ends without an answer, otherwise the answer as a
// bool. Callers must tell the empty result from false, which is an answer the user gave.
QCoro::Task<std::optional<bool>> AppWriteRoom::confirmLeaveFailed(QString message)
{
    StandardDialogOptions buttons;
    buttons.btnCancel = QStringLiteral("放弃挑战");
    buttons.btnConfirm = QStringLiteral("重试");
    // A click beside the dialog must not pass for a choice between giving up and retrying.
    buttons.barrierDismissible = false;
    auto *dialog = new ConfirmDialog({QStringLiteral("离开小黑屋失败"), message}, buttons);
    auto asking = dialog->show();
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

void AppWriteRoom::showAwayFailure()
{
    auto *prompt = new PromptDialog(
        {QStringLiteral("未完成小黑屋"),
            QStringLiteral("你因逃离小黑屋，未在规定时间之前回到墨岚创作，判定为解锁失败，已扣除灵石押金！")},
        QStringLiteral("知道了"));
    prompt->open();
}

void AppWriteRoom::showLeaveDialog(QString target, QString label, QString value)
{
    auto *dialog = new WriteRoomLeaveDialog(std::move(target), std::move(label), std::move(value));
    dialog->open();
}
