#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The system clipboard as the writing tools use it: plain text only.
class ClipboardAction
{
public:
    virtual ~ClipboardAction() = default;

    QCoro::Task<void> setText(QString text);
    // The plain text on the clipboard; none when it holds no text.
    QCoro::Task<std::optional<QString>> getText();
};
