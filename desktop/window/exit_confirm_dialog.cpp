/*
 * Asks whether to leave the program and keeps the wish not to be asked again. The buttons close
 * the dialog with true or false, while the check box writes its setting at once, so a tick stays
 * in force even when the exit is then cancelled. Callers can read that setting through
 * exitConfirm() without creating a dialog.
 */
#include "window/exit_confirm_dialog.h"

#include "tool/storage/local_value_storage.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/scaffold/app_setup_container.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kExitConfirm = QStringLiteral("ExitConfirm");

DialogOptions exitOptions()
{
    DialogOptions options = DialogOptions::ofWidth(384);
    options.useOverlay = true;
    return options;
}

} // namespace

ExitConfirmDialog::ExitConfirmDialog(QWidget *parent)
    : StandardDialog({}, exitOptions(), parent)
{ }

bool ExitConfirmDialog::exitConfirm()
{
    // A missing key means that the question is asked.
    return kv().readBool(kExitConfirm, true);
}

QWidget *ExitConfirmDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(36, 20, 36, 24);
    column->setSpacing(0);
    column->addWidget(styledLabel(
        QStringLiteral("退出墨岚创作"), [] { return themes::headline2(); }, body));
    column->addSpacing(12);
    column->addWidget(styledLabel(
        QStringLiteral("确定要退出墨岚创作？"), [] { return themes::subtitle2().copyWith(13); }, body));
    column->addSpacing(12);
    // The box shows the opposite of the setting: while exitConfirm() is true it starts unticked.
    _checkbox = new AppCheckboxText(
        QStringLiteral("不再提示"), !exitConfirm(), [this](bool noMore) { toggle(noMore); }, body);
    column->addWidget(_checkbox, 0, Qt::AlignLeft);
    return body;
}

void ExitConfirmDialog::toggle(bool noMore)
{
    if (noMore)
        kv().setBool(kExitConfirm, false);
    else
        kv().remove(kExitConfirm);
    _checkbox->setValue(noMore);
}
