#pragma once

#include "page/base_view_model.h"

// The search by room number: "确定" takes a five-digit number, then the race home searches it and
// the dialog closes when that leads on.
class SpellingSearchDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    // Five digits, not starting with 0 (no room number does: "01234" would search room 1234).
    static bool searchEnabled(const QString &text);
    QCoro::Task<bool> spellingSearch(qint64 roomNo);
};
