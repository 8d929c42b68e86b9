#pragma once

#include "module/spelling/spelling_types.h"
#include "page/base_view_model.h"

// Joining a race that runs: "确定" enters; the dialog closes once entered or when the service
// refuses the room, and stays for another try otherwise.
class SpellingHalfJoinDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    QCoro::Task<bool> spellingEnter(EntryType entryType, qint64 roomNo);
};
