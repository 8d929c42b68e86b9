#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace caretmend {

// One call on a channel: the method name and its argument (null when there is none).
struct MethodCall
{
    std::string method;
    nlohmann::json arguments;
};

// The host's method encoding (CBOR, see corvane_plugin_host.h) on the plug-in's side.
class MethodCodec
{
public:
    // The call in the bytes, or nothing when they are not a well-formed call within the channel's
    // limits (corvane_plugin_message_check.h); `problem` then names the fault.
    static std::optional<MethodCall> decodeCall(
        const std::uint8_t *data, std::size_t size, std::string *problem);

    static std::vector<std::uint8_t> encodeSuccess(const nlohmann::json &result);
    static std::vector<std::uint8_t> encodeError(
        const std::string &code, const std::string &message, const nlohmann::json &details = nullptr);
};

} // namespace caretmend
