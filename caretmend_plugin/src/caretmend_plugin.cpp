/*
 * Registers the method channel with the host and answers its calls. Registration creates a
 * backend, wraps it in the plug-in object, makes that the channel's handler and gives it to the
 * registrar. Each call then reaches onMethodCall(), which checks the arguments before the backend
 * sees them.
 */
#include "caretmend_plugin/src/caretmend_plugin.h"

#include <limits>

namespace caretmend {
namespace {

const char kChannelName[] = "caretmend";

bool readInt32(const nlohmann::json &value, std::int32_t *out)
{
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // Unsigned comes first because is_number_integer() is true for unsigned values too, and
    // reading 2^64 - 1 as a signed 64-bit number would give -1.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(high))
            return false;
        *out = static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < low || v > high)
            return false;
        *out = static_cast<std::int32_t>(v);
        return true;
    }
    // Floating-point numbers end here as well, so 12.0 is refused.
    return false;
}

void destroyPlugin(void *plugin)
{
    // The cast must name the very type that registerWithRegistrar() released into the void
    // pointer.
    delete static_cast<CaretmendPlugin *>(plugin);
}

} // namespace

std::optional<CaretRect> readCaretRect(const nlohmann::json &arguments, std::string *problem)
{
    if (!arguments.is_object()) {
        *problem = "argument is not a map";
        return std::nullopt;
    }
    CaretRect rect;
    const std::pair<const char *, std::int32_t *> fields[]
        = {{"left", &rect.left}, {"top", &rect.top}, {"right", &rect.right}, {"bottom", &rect.bottom}};
    // The first bad key in this order is the one reported; further keys in the map are ignored.
    for (const auto &[key, target] : fields) {
        const auto it = arguments.find(key);
        if (it == arguments.end()) {
            *problem = std::string("missing \"") + key + "\"";
            return std::nullopt;
        }
        if (!readInt32(*it, target)) {
            *problem = std::string("\"") + key + "\" is not a 32-bit integer";
            return std::nullopt;
        }
    }
    return rect;
}

void CaretmendPlugin::registerWithRegistrar(CorvanePluginRegistrar *registrar)
{
    // The version is compared before the function pointers are read, since another version may lay
    // them out differently.
    if (registrar == nullptr || registrar->api_version != CORVANE_PLUGIN_API_VERSION
        || registrar->messenger == nullptr || registrar->add_plugin == nullptr)
        return;
    CorvanePluginMessenger *messenger = registrar->messenger(registrar);
    if (messenger == nullptr)
        return;

    MethodChannel channel(messenger, kChannelName);
    auto plugin = std::make_unique<CaretmendPlugin>(registrar, createCaretBackend(registrar));
    // The unique_ptr still owns the plug-in here, so an exception frees it; ownership passes on
    // only with release().
    channel.setMethodCallHandler(plugin.get());
    registrar->add_plugin(registrar, plugin.release(), &destroyPlugin);
}

CaretmendPlugin::CaretmendPlugin(CorvanePluginRegistrar *registrar, std::unique_ptr<CaretBackend> backend)
    : _registrar(registrar)
    , _backend(std::move(backend))
{ }

void CaretmendPlugin::onMethodCall(const MethodCall &call, MethodResult &result)
{
    if (call.method == "setCompositionWindow") {
        std::string problem;
        const auto rect = readCaretRect(call.arguments, &problem);
        if (!rect) {
            result.error("bad_arguments", "输入法窗口位置参数无效", problem);
            return;
        }
        _backend->setCompositionWindow(*rect);
        result.success(true);
    } else if (call.method == "getPlatformVersion") {
        result.success(_backend->platformVersion());
    } else {
        result.notImplemented();
    }
}

} // namespace caretmend
