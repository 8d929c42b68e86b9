#include "caretmend_plugin/src/method_codec.h"

namespace caretmend {

std::optional<MethodCall> MethodCodec::decodeCall(const std::uint8_t *data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return std::nullopt;
    // No exceptions and tags refused: a malformed call is just "not a call".
    auto value = nlohmann::json::from_cbor(
        data, data + size, true, false, nlohmann::json::cbor_tag_handler_t::error);
    if (value.is_discarded() || !value.is_array() || value.size() != 2 || !value[0].is_string())
        return std::nullopt;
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
