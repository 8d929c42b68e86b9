/*
 * Asks for a room number and searches for it on confirm; the vm's searchEnabled rule decides both
 * the state of the confirm button after an edit and whether a confirm is carried out.
 */
#include "desktop/page/race/hall/spelling_search_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/tasks/detach_logged.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QVBoxLayout>

SpellingSearchDialog::SpellingSearchDialog(QWidget *parent)
    : StandardDialog({QStringLiteral("取消"), QStringLiteral("确定")}, DialogOptions::ofWidth(360), parent)
{ }

SpellingSearchDialog::~SpellingSearchDialog()
{
    disposeState();
}

QWidget *SpellingSearchDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        ThemedText::wrapping(ThemedText::text(QStringLiteral("请输入房间号"), 15, std::nullopt, true)));
    _roomNo = HallParts::digitsBox(QStringLiteral("请输入您想搜索的房间号"), 5,
        [this](const QString &text) { toggleConfirm(SpellingSearchDialogVm::searchEnabled(text)); });
    column->addWidget(_roomNo);
    return body;
}

void SpellingSearchDialog::onConfirm()
{
    // Checks the rule again, so a call that does not come through the button cannot search for a
    // refused number; the null check covers a call before createBody.
    if (!_roomNo || !SpellingSearchDialogVm::searchEnabled(_roomNo->text()))
        return;
    // toLongLong reads base 10, so leading zeros do not count: 00123 becomes 123.
    detachLogged(
        vm()->spellingSearch(_roomNo->text().toLongLong()), QStringLiteral("SpellingSearchDialog.onConfirm"));
}
