#pragma once

#include <QString>

// The frame's toasts as the writing tools use them.
class ToastAction
{
public:
    virtual ~ToastAction() = default;

    void showInfo(const QString &msg);
    // Logs "showFailure:" + msg as an error and shows msg.
    void showFailure(const QString &msg);
};
