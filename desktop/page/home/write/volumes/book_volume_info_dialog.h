#pragma once

#include "widget/dialog/text_input_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

// Holds one text-input dialog about a volume and shows it. The new-volume form proposes
// "第<live volumes + 1>卷", which can be confirmed as it stands; "确定" starts the creation of a name
// that is not blank without waiting for it and closes with true.
class BookVolumeInfoDialog
{
public:
    // Starts making the volume; by default through the volume manager (a failure is only logged,
    // the dialog has closed by then).
    using Create = std::function<void(std::int64_t bookId, QString name)>;

    static BookVolumeInfoDialog forCreate(std::int64_t bookId, Create create = {});

    TextInputDialog *dialog() const { return _dialog; }
    // True when confirmed; false when cancelled or closed.
    QCoro::Task<bool> show();

private:
    explicit BookVolumeInfoDialog(TextInputDialog *dialog);

    QPointer<TextInputDialog> _dialog;
};
