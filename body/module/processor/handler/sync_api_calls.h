#pragma once

#include "data/api/sync_api.h"
#include "module/processor/process_task.h"

#include <QCoroTask>
#include <QString>

// The worker's "SyncApi." calls run on the sync service: the request record read from the task's
// parameter, the result written back as a task value (a CheckoutResult as one binary value).
class SyncApiCalls
{
public:
    // call: "token", "checkout", "running", "commit" or "discard"; account: the commit's account
    // values, read when the call is made.
    static QCoro::Task<TaskValue> call(SyncApi &api, SyncApi::Account account, QString call, TaskValue param);
};
