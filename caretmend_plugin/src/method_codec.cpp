#include "caretmend_plugin/src/method_codec.h"

#include "caretmend_plugin/include/corvane_plugin_message_check.h"

namespace caretmend {

std::optional<MethodCall> MethodCodec::decodeCall(
    const std::uint8_t *data, std::size_t size, std::string *problem)
{
    // The decoder recurses and wraps integers below -2^63: it only sees what passed the check.
    const CorvanePluginMessageCheck check = corvane_plugin_check_message(data, size);
    if (check != CORVANE_PLUGIN_MESSAGE_OK) {
        *problem = corvane_plugin_message_problem(check);
        return std::nullopt;
    }
    // No exceptions and tags refused: a malformed call is just "not a call".
    auto value = nlohmann::json::from_cbor(
        data, data + size, true, false, nlohmann::json::cbor_tag_handler_t::error);
    if (value.is_discarded() || !value.is_array() || value.size() != 2 || !value[0].is_string()) {
        *problem = "not a call of a method name and an argument";
        return std::nullopt;
    }
    return MethodCall {value[0].get<std::string>(), std::move(value[1])};
}

std::vector<std::uint8_t> MethodCodec::encodeSuccess(const nlohmann::json &result)
{
    return nlohmann::json::to_cbor(nlohmann::json::array({result}));
}

std::vector<std::uint8_t> MethodCodec::encodeError(
    const std::string &code, const std::string &message, const nlohmann::json &details)
{
    return nlohmann::json::to_cbor(nlohmann::json::array({code, message, details}));
}

} // namespace caretmend
