#pragma once

#include "page/base_view_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

// Runs the job behind the view model's waiting indicator; success shows the info toast, a failure
// the failure toast. Answers whether it succeeded.
template<typename F> QCoro::Task<bool> waitingWithToast(BaseViewModel *vm, F job, QString done)
{
    QPointer<BaseViewModel> self(vm);
    auto waiting = vm->waiting(std::move(job));
    const bool succeeded = co_await std::move(waiting);
    if (succeeded && self)
        self->showInfo(done);
    co_return succeeded;
}
