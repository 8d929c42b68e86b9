#include "window/exit_confirm_dialog.h"

#include "tool/storage/local_value_storage.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kExitConfirm = QStringLiteral("ExitConfirm");

DialogOptions exitOptions()
{
    DialogOptions options;
    options.useOverlay = true;
    options.maxWidth = 384;
    options.minWidth = 384;
    return options;
}

QLabel *label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

} // namespace

ExitConfirmDialog::ExitConfirmDialog(QWidget *parent)
    : StandardDialog({}, exitOptions(), parent)
{ }

bool ExitConfirmDialog::exitConfirm()
{
    return kv().readBool(kExitConfirm, true);
}

QWidget *ExitConfirmDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(36, 20, 36, 24);
    column->setSpacing(0);
    column->addWidget(label(QStringLiteral("退出墨岚创作"), themes::headline2(), body));
    column->addSpacing(12);
    column->addWidget(label(QStringLiteral("确定要退出墨岚创作？"), themes::subtitle2().copyWith(13), body));
    column->addSpacing(12);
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
