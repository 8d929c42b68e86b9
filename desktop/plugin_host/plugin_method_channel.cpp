/*
 * Turns a method call into an encoded message, sends it through the messenger and decodes the
 * answer. A vanished messenger and a channel without a receiver end in the same error.
 */
#include "desktop/plugin_host/plugin_method_channel.h"

#include "desktop/plugin_host/plugin_method_codec.h"

namespace {

MethodChannelError unavailable(const QString &channel)
{
    return MethodChannelError(
        QStringLiteral("channel_unavailable"), QStringLiteral("插件通道 %1 不可用").arg(channel));
}

} // namespace

PluginMethodChannel::PluginMethodChannel(QString name, PluginMessenger *messenger, QObject *parent)
    : MethodChannel(parent)
    , _name(std::move(name))
    , _messenger(messenger)
{ }

QCoro::Task<QVariant> PluginMethodChannel::invokeMethod(QString method, QVariant arguments)
{
    // Copies: this channel may be gone when the answer arrives.
    const QString channel = _name;
    QPointer<PluginMessenger> messenger = _messenger;
    if (!messenger)
        throw unavailable(channel);
    // Only a missing result means no receiver; an empty reply goes on to decodeReply, which
    // reports the method as not implemented.
    const auto reply = co_await messenger->send(channel, PluginMethodCodec::encodeCall(method, arguments));
    if (!reply)
        throw unavailable(channel);
    co_return PluginMethodCodec::decodeReply(method, *reply);
}
