#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"
#include "caretmend_plugin/src/caret_backend.h"
#include "caretmend_plugin/src/method_channel.h"

#include <memory>
#include <optional>
#include <string>

namespace caretmend {

// The plug-in object behind the channel "caretmend". It holds the registrar that created it (not
// owned) and keeps nothing between calls; the registrar owns it from registration on.
class CaretmendPlugin : public MethodCallHandler
{
public:
    // Creates the channel and the plug-in and hands the plug-in to the registrar. Does nothing for a
    // registrar of another interface version.
    static void registerWithRegistrar(CorvanePluginRegistrar *registrar);

    CaretmendPlugin(CorvanePluginRegistrar *registrar, std::unique_ptr<CaretBackend> backend);

    void onMethodCall(const MethodCall &call, MethodResult &result) override;

private:
    CorvanePluginRegistrar *_registrar;
    std::unique_ptr<CaretBackend> _backend;
};

// The rectangle argument of "setCompositionWindow": a map with "left", "top", "right" and "bottom",
// each an integer in the signed 32-bit range. Nothing when it is not; `problem` then names the fault.
std::optional<CaretRect> readCaretRect(const nlohmann::json &arguments, std::string *problem);

} // namespace caretmend
