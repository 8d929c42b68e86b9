#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>

// The steps of one sync session that talk to the sync service: the instant step, the checkout
// (download, apply, upload and commit) and the compaction. The engine's run guard frames them.
// cloudUpload and cloudInstant are sessions of their own for what another device announced.
class SyncSessionSteps
{
public:
    virtual ~SyncSessionSteps() = default;

    // 0: the waiting changes went out (or none waited); 1: a checkout is needed; -1: stopped.
    virtual QCoro::Task<int> instant() = 0;
    virtual QCoro::Task<> checkout() = 0;
    virtual QCoro::Task<> compress() = 0;
    virtual QCoro::Task<> cloudUpload(std::int64_t localSequence, std::int64_t newSequence, QString resource)
    {
        Q_UNUSED(localSequence);
        Q_UNUSED(newSequence);
        Q_UNUSED(resource);
        throw AppException(QStringLiteral("未连接同步服务"));
        co_return;
    }
    virtual QCoro::Task<> cloudInstant(std::int64_t localSequence, QByteArray package)
    {
        Q_UNUSED(localSequence);
        Q_UNUSED(package);
        throw AppException(QStringLiteral("未连接同步服务"));
        co_return;
    }
};
