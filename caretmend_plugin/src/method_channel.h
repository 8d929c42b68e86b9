#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"
#include "caretmend_plugin/src/method_codec.h"
#include "caretmend_plugin/src/method_result.h"

#include <string>

namespace caretmend {

// Receives the calls of a channel.
class MethodCallHandler
{
public:
    virtual ~MethodCallHandler() = default;
    virtual void onMethodCall(const MethodCall &call, MethodResult &result) = 0;
};

// A named channel on the host's messenger. The registration of its handler stays with the messenger
// after this object is gone; the handler is not owned and must outlive the registration.
class MethodChannel
{
public:
    MethodChannel(CorvanePluginMessenger *messenger, std::string name);

    // A null handler removes the channel's registration.
    void setMethodCallHandler(MethodCallHandler *handler);

    const std::string &name() const { return _name; }

private:
    static void onMessage(CorvanePluginMessenger *messenger, const std::uint8_t *message, std::size_t size,
        CorvanePluginResponseHandle *response, void *userData);

    CorvanePluginMessenger *_messenger;
    std::string _name;
};

} // namespace caretmend
