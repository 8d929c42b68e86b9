/*
 * Lets the user pick one of three power actions and runs the picked one. The radio index is the
 * action number: createBody ticks the one held in _action, a click stores the new one, and confirm
 * passes it to the PowerActions object. The stay is checked at the moment of confirming, and
 * failures end in a toast.
 */
#include "desktop/page/rooming/write_room_shutdown_dialog.h"

#include "desktop/tool/rooming/power_actions.h"
#include "module/write/rooming/write_room.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/display/themed_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Only the reference to power is kept, so the object has to outlive the dialog.
WriteRoomShutdownDialog::WriteRoomShutdownDialog(PowerActions &power, QWidget *parent)
    : StandardDialog({}, DialogOptions::ofWidth(400), parent)
    , _power(power)
{ }

WriteRoomShutdownDialog::~WriteRoomShutdownDialog()
{
    disposeState();
}

QWidget *WriteRoomShutdownDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addWidget(ThemedText::text(QStringLiteral("请选择要执行的操作"), 14, std::nullopt, true));
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(body);
    // The order fixes the numbers given to _power.run: 0 for shutting down, 1 for restarting, 2
    // for hibernating. Entries cannot be reordered here alone.
    const QStringList names {QStringLiteral("关机"), QStringLiteral("重启"), QStringLiteral("休眠")};
    for (int i = 0; i < names.size(); ++i) {
        auto *radio = new QRadioButton(names.at(i));
        radio->setChecked(i == _action);
        group->addButton(radio);
        _choices << radio;
        row->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this, i] { _action = i; });
    }
    row->addStretch();
    column->addLayout(row);
    column->addWidget(ThemedText::divider());
    QLabel *note
        = ThemedText::text(QStringLiteral("*将暂停小黑屋进度，电脑重新启动后仍将进入小黑屋模式\n"
                                          "*超过24小时未返回墨岚创作，将判定为解锁失败，扣除灵石押金"),
            12, themes::colorTextDisable);
    note->setWordWrap(true);
    column->addWidget(note);
    return body;
}

void WriteRoomShutdownDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("WriteRoomShutdownDialog.onConfirm"));
}

QCoro::Task<void> WriteRoomShutdownDialog::confirm()
{
    // The stay may have ended while the dialog was open.
    if (!inRooming()) {
        Toasts::showInfo(QStringLiteral("已离开小黑屋"));
        co_return;
    }
    try {
        auto running = _power.run(_action);
        co_await std::move(running);
    } catch (const AppException &error) {
        Toasts::showFail(error.message());
    } catch (const std::exception &error) {
        // Exceptions of other standard types have only what(), read here as UTF-8.
        Toasts::showFail(QString::fromUtf8(error.what()));
    }
}
