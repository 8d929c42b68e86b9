/*
 * Shows one checkbox for a setting that the view model holds, and never lets the box run ahead of
 * that value. createBody() builds the widgets hidden, initState() subscribes to the model's
 * changes, and refresh() copies the model's value into the box. A click travels the other way: it
 * asks the model for the opposite value.
 */
#include "desktop/page/race/hall/spelling_setting_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

SpellingSettingDialog::SpellingSettingDialog(QWidget *parent)
    : StandardDialog({QString(), QString()}, DialogOptions::ofWidth(360), parent)
{ }

SpellingSettingDialog::~SpellingSettingDialog()
{
    // Runs while this class's members and overrides still exist; from the base destructor, virtual
    // calls would no longer reach them.
    disposeState();
}

QWidget *SpellingSettingDialog::createBody()
{
    _body = new QWidget;
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(HallParts::text(QStringLiteral("连续拼字设置"), 15, std::nullopt, true));
    _autoLeave = new QCheckBox(QStringLiteral("拼字结束后自动离开房间"));
    // The box shows what the service holds; a press asks for the change.
    connect(_autoLeave, &QCheckBox::clicked, this, [this] {
        // Qt has already flipped the box when clicked arrives, so it is put back first. With false
        // held, the click checks the box, setChecked(false) clears it and modify(true) is sent.
        // setChecked() does not emit clicked, so this cannot loop.
        const bool shown = vm()->setting() && vm()->setting()->autoLeave;
        _autoLeave->setChecked(shown);
        detachLogged(vm()->modify(!shown), QStringLiteral("SpellingSettingDialog.modify"));
    });
    column->addWidget(_autoLeave);
    column->addWidget(HallParts::divider());
    column->addWidget(
        HallParts::text(QStringLiteral("*仅当自己不是房主时生效"), 12, themes::colorTextDisable));
    _body->setVisible(false);
    return _body;
}

void SpellingSettingDialog::initState()
{
    StandardDialog::initState();
    connect(vm(), &SpellingSettingDialogVm::changed, this, &SpellingSettingDialog::refresh);
    // Shows a setting that is already there, without waiting for a change; needs the widgets from
    // createBody().
    refresh();
}

void SpellingSettingDialog::refresh()
{
    const auto &setting = vm()->setting();
    _body->setVisible(setting.has_value());
    _autoLeave->setChecked(setting && setting->autoLeave);
}
