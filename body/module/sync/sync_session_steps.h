#pragma once

#include <QCoroTask>

// The steps of one sync session that talk to the sync service: the instant step, the checkout
// (download, apply, upload and commit) and the compaction. The engine's run guard frames them.
class SyncSessionSteps
{
public:
    virtual ~SyncSessionSteps() = default;

    // 0: the waiting changes went out (or none waited); 1: a checkout is needed; -1: stopped.
    virtual QCoro::Task<int> instant() = 0;
    virtual QCoro::Task<> checkout() = 0;
    virtual QCoro::Task<> compress() = 0;
};
