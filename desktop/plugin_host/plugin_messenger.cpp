/*
 * Carries calls from coroutines to plug-in callbacks across a C interface and brings the answers
 * back. Each send stores a pending reply under a fresh number and passes that number as the
 * response handle; sendResponse looks it up, removes it and wakes the waiting coroutine. The
 * static functions find their messenger through host_data. Destroying the messenger cancels
 * whatever is still pending.
 */
#include "desktop/plugin_host/plugin_messenger.h"

#include "tool/channel/method_channel.h"
#include "tool/log/common_log.h"

#include <QCoroSignal>
#include <QThread>

void PluginPendingReply::answer(QByteArray data)
{
    // The state is set before the signal, because the waiting coroutine may resume inside the emit
    // and read it.
    _done = true;
    _data = std::move(data);
    Q_EMIT answered();
}

void PluginPendingReply::cancel()
{
    _done = true;
    _cancelled = true;
    Q_EMIT answered();
}

PluginMessenger::PluginMessenger(QObject *parent)
    : QObject(parent)
{
    _api.host_data = this;
    _api.set_message_handler = &PluginMessenger::setMessageHandler;
    _api.send_response = &PluginMessenger::sendResponse;
}

PluginMessenger::~PluginMessenger()
{
    _handlers.clear();
    // The table is moved out first, so code resumed by cancel cannot change the container being
    // walked. With the handlers already cleared, a new send finds no receiver.
    const auto pending = std::exchange(_pending, {});
    for (const auto &reply : pending)
        reply->cancel();
}

bool PluginMessenger::hasHandler(const QString &channel) const
{
    return _handlers.contains(channel.toUtf8());
}

QCoro::Task<std::optional<QByteArray>> PluginMessenger::send(QString channel, QByteArray message)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const auto it = _handlers.constFind(channel.toUtf8());
    if (it == _handlers.cend())
        co_return std::nullopt;
    // A copy, since the plug-in may change its registration during the call and so invalidate the
    // iterator.
    const Handler handler = it.value();
    // The first id is 1, so the first handle is not null.
    const quintptr id = ++_lastCallId;
    auto reply = std::make_shared<PluginPendingReply>();
    // Stored before the call because the plug-in may answer from inside it. The reply is then
    // already done and the wait is skipped; waiting for a signal already emitted would never end.
    _pending.insert(id, reply);
    handler.function(&_api, reinterpret_cast<const uint8_t *>(message.constData()), size_t(message.size()),
        reinterpret_cast<CorvanePluginResponseHandle *>(id), handler.userData);
    // Only `reply` is used from here on: the messenger may be gone when the answer arrives.
    if (!reply->isDone())
        co_await qCoro(reply.get(), &PluginPendingReply::answered);
    if (reply->isCancelled())
        throw MethodChannelError(QStringLiteral("cancelled"), QStringLiteral("插件通道已关闭"));
    co_return reply->data();
}

void PluginMessenger::clearHandlers()
{
    // Calls already delivered stay pending and can still be answered.
    _handlers.clear();
}

PluginMessenger *PluginMessenger::self(CorvanePluginMessenger *messenger)
{
    return messenger != nullptr ? static_cast<PluginMessenger *>(messenger->host_data) : nullptr;
}

void PluginMessenger::setMessageHandler(CorvanePluginMessenger *messenger, const char *channel,
    CorvanePluginMessageHandler handler, void *userData)
{
    PluginMessenger *host = self(messenger);
    if (host == nullptr || channel == nullptr)
        return;
    const QByteArray name(channel);
    // A null handler unregisters the channel; a second registration replaces the first.
    if (handler == nullptr)
        host->_handlers.remove(name);
    else
        host->_handlers.insert(name, Handler {handler, userData});
}

void PluginMessenger::sendResponse(CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *response,
    const uint8_t *data, size_t size)
{
    PluginMessenger *host = self(messenger);
    if (host == nullptr)
        return;
    // The handle is a call id, never dereferenced: a stale or repeated answer finds nothing.
    const auto reply = host->_pending.take(reinterpret_cast<quintptr>(response));
    if (!reply) {
        CommonLog::logWarn(QStringLiteral("插件应答了未知的调用"));
        return;
    }
    // The bytes are copied out of the plug-in's buffer. A null pointer or zero size gives an empty
    // answer, which differs from the missing result that send returns without a receiver.
    reply->answer(data != nullptr && size > 0
            ? QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))
            : QByteArray());
}
