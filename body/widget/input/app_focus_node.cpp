/*
 * Moves focus to or from the attached field, and does nothing once that field has been deleted.
 */
#include "widget/input/app_focus_node.h"

#include <QCoroTimer>
#include <QTimer>

AppFocusNode::AppFocusNode(QObject *parent)
    : QObject(parent)
{ }

void AppFocusNode::requestFocus()
{
    if (_field)
        _field->setFocus(Qt::MouseFocusReason);
}

void AppFocusNode::unfocus()
{
    if (_field)
        _field->clearFocus();
}

QCoro::Task<> AppFocusNode::keepUnFocus()
{
    if (!hasFocus())
        co_return;
    unfocus();
    // Lives in the coroutine frame, so it survives the suspension.
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(settleMs);
    co_await settle;
}
