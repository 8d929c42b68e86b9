#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One call waiting for its answer.
class PluginPendingReply : public QObject
{
    Q_OBJECT

public:
    bool isDone() const { return _done; }
    bool isCancelled() const { return _cancelled; }
    const QByteArray &data() const { return _data; }

    void answer(QByteArray data);
    void cancel();

Q_SIGNALS:
    void answered();

private:
    bool _done = false;
    bool _cancelled = false;
    QByteArray _data;
};

// The messenger plug-ins register their channels on: it delivers the program's calls to them and
// their answers back. Everything runs on the thread of the program's window.
class PluginMessenger : public QObject
{
    Q_OBJECT

public:
    explicit PluginMessenger(QObject *parent = nullptr);
    // Calls still waiting fail with MethodChannelError "cancelled".
    ~PluginMessenger() override;

    CorvanePluginMessenger *api() { return &_api; }

    bool hasHandler(const QString &channel) const;

    // Delivers the encoded call to the channel's receiver and completes with its answer; nothing when
    // no receiver is registered for the channel.
    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message);

    // Stops delivering: every registration is dropped (before the plug-ins go away).
    void clearHandlers();

private:
    struct Handler
    {
        CorvanePluginMessageHandler function = nullptr;
        void *userData = nullptr;
    };

    static PluginMessenger *self(CorvanePluginMessenger *messenger);
    static void setMessageHandler(CorvanePluginMessenger *messenger, const char *channel,
        CorvanePluginMessageHandler handler, void *userData);
    static void sendResponse(CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *response,
        const uint8_t *data, size_t size);

    CorvanePluginMessenger _api {};
    QHash<QByteArray, Handler> _handlers;
    QHash<quintptr, std::shared_ptr<PluginPendingReply>> _pending;
    quintptr _lastCallId = 0;
};
