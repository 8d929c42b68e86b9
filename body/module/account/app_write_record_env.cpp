/*
 * Gives the write-record code its view of account, network and server. Account questions are
 * answered from Master's current state at the moment of the call, statistics go to the writer
 * service, and document work and analysis are passed to the hooks.
 */
#include "module/account/app_write_record_env.h"

#include "data/api/api_wrapper.h"
#include "data/api/writer_api.h"
#include "module/account/master.h"
#include "tool/device/app_network.h"

AppWriteRecordEnv::AppWriteRecordEnv(Hooks hooks)
    : _hooks(std::move(hooks))
{ }

qint64 AppWriteRecordEnv::uid() const
{
    return Master::uid();
}

bool AppWriteRecordEnv::isUserMode() const
{
    return Master::isUserMode();
}

bool AppWriteRecordEnv::isUserLogged() const
{
    return Master::isUserLogged();
}

QCoro::Task<bool> AppWriteRecordEnv::isNetworkConnected()
{
    co_return co_await AppNetwork::network().isConnected();
}

void AppWriteRecordEnv::listenNetwork(QObject *context, std::function<void(bool connected)> listener)
{
    // The listener only learns whether there is a connection; the rest of the network status is
    // dropped here.
    AppNetwork::network().addListener(
        context, [listener](const NetworkStatus &status) { listener(status.isConnected); }, true);
}

QCoro::Task<WriteRecordPo> AppWriteRecordEnv::createDocument(
    qint64 day, const QString &deviceId, const FileValue &words)
{
    // Copies kept in the coroutine frame, so the hook's work does not depend on the caller's
    // objects once this call has suspended.
    const QString device = deviceId;
    const FileValue file = words;
    co_return co_await _hooks.createDocument(day, device, file);
}

QCoro::Task<bool> AppWriteRecordEnv::hasDocument(qint64 id)
{
    co_return co_await _hooks.hasDocument(id);
}

QCoro::Task<void> AppWriteRecordEnv::modifyDocument(qint64 id, qint64 day, const FileValue &words)
{
    const FileValue file = words;
    co_await _hooks.modifyDocument(id, day, file);
}

WriteStatDay AppWriteRecordEnv::analyse(const FileValue &words)
{
    return _hooks.analyse(words);
}

QCoro::Task<void> AppWriteRecordEnv::statReport(const nlohmann::ordered_json &body)
{
    // The caller's body stays untouched; the copy is what gets moved into the request.
    nlohmann::ordered_json stat = body;
    co_await api().writer().statReport(std::move(stat));
}
