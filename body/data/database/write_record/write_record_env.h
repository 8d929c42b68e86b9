#pragma once

#include "entity/po/write_record_po.h"
#include "entity/record/write_stat_day.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <nlohmann/json.hpp>

// What the write records reach outside the writer database: the account, the network state, the
// sync manager, the words-file analysis and the writer service. The life cycle installs the
// program's implementation.
class WriteRecordEnv
{
public:
    virtual ~WriteRecordEnv() = default;

    // Account
    virtual qint64 uid() const = 0;
    virtual bool isUserMode() const = 0;
    virtual bool isUserLogged() const = 0;

    // Network: the current state, and a listener that hears every status (the latest at once).
    virtual QCoro::Task<bool> isNetworkConnected() = 0;
    virtual void listenNetwork(QObject *context, std::function<void(bool connected)> listener) = 0;

    // Sync manager: the write-record document with day, device and words file; answers the row the
    // engine stored (its `words` is the engine's copy).
    virtual QCoro::Task<WriteRecordPo> createDocument(
        qint64 day, const QString &deviceId, const FileValue &words)
        = 0;
    virtual QCoro::Task<bool> hasDocument(qint64 id) = 0;
    virtual QCoro::Task<void> modifyDocument(qint64 id, qint64 day, const FileValue &words) = 0;

    // The day statistic of a words file (fails for a damaged file).
    virtual WriteStatDay analyse(const FileValue &words) = 0;
    // Sends one day's statistic to the writer service.
    virtual QCoro::Task<void> statReport(const nlohmann::ordered_json &body) = 0;
};
