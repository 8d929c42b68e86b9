#pragma once

#include "desktop/plugin_host/plugin_messenger.h"
#include "tool/channel/method_channel.h"

#include <QPointer>

// A method channel to a plug-in through the host's messenger. With no receiver on the channel (the
// plug-in is missing or did not register) every call fails with "channel_unavailable".
class PluginMethodChannel : public MethodChannel
{
    Q_OBJECT

public:
    PluginMethodChannel(QString name, PluginMessenger *messenger, QObject *parent = nullptr);

    QString name() const override { return _name; }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;

private:
    QString _name;
    QPointer<PluginMessenger> _messenger;
};
