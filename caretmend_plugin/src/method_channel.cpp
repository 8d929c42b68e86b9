/*
 * Links a handler to a named channel of the host's C messenger: each message that arrives is
 * decoded, passed to the handler and answered through a MethodResult.
 */
#include "caretmend_plugin/src/method_channel.h"

#include <exception>

namespace caretmend {

MethodChannel::MethodChannel(CorvanePluginMessenger *messenger, std::string name)
    : _messenger(messenger)
    , _name(std::move(name))
{ }

void MethodChannel::setMethodCallHandler(MethodCallHandler *handler)
{
    if (_messenger == nullptr || _messenger->set_message_handler == nullptr)
        return;
    // The user data is the handler itself, not this channel, so onMessage is static and casts the
    // pointer straight back.
    _messenger->set_message_handler(
        _messenger, _name.c_str(), handler != nullptr ? &MethodChannel::onMessage : nullptr, handler);
}

void MethodChannel::onMessage(CorvanePluginMessenger *messenger, const std::uint8_t *message,
    std::size_t size, CorvanePluginResponseHandle *response, void *userData)
{
    // Declared outside the try so that the catch branches can still answer; an error after the
    // handler has already answered is dropped.
    MethodResult result(messenger, response);
    // Nothing may leave this function as an exception: the caller is C.
    try {
        std::string problem;
        auto call = MethodCodec::decodeCall(message, size, &problem);
        if (!call) {
            result.error("bad_call", "无法解析的方法调用", problem);
            return;
        }
        static_cast<MethodCallHandler *>(userData)->onMethodCall(*call, result);
    } catch (const std::exception &e) {
        result.error("plugin_failure", e.what());
    } catch (...) {
        result.error("plugin_failure", "插件内部错误");
    }
}

} // namespace caretmend
