#pragma once

#include "module/spelling/spelling_types.h"
#include "page/base_view_model.h"

// The password of a locked room: "确定" takes six digits and enters with them. The dialog stays for
// another try after a wrong password and closes once entered or when the service refuses the room.
class SpellingPasswordDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    static bool enterEnabled(const QString &password);
    QCoro::Task<bool> spellingEnter(EntryType entryType, qint64 roomNo, QString password);
};
