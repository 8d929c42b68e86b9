/*
 * Encodes the outcome of a call and hands the bytes to the host, with every answer passing through
 * send() and its flag.
 */
#include "caretmend_plugin/src/method_result.h"

#include "caretmend_plugin/src/method_codec.h"

namespace caretmend {

MethodResult::MethodResult(CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *response)
    : _messenger(messenger)
    , _response(response)
{ }

MethodResult::~MethodResult()
{
    if (!_answered)
        notImplemented();
}

void MethodResult::success(const nlohmann::json &result)
{
    send(MethodCodec::encodeSuccess(result));
}

void MethodResult::error(const std::string &code, const std::string &message, const nlohmann::json &details)
{
    send(MethodCodec::encodeError(code, message, details));
}

void MethodResult::notImplemented()
{
    // Zero bytes stand for "not implemented"; success and error each encode an array, so neither
    // is ever empty.
    send({});
}

void MethodResult::send(const std::vector<std::uint8_t> &bytes)
{
    if (_answered)
        return;
    // Set before the host is called, so an answer attempted during send_response is dropped.
    _answered = true;
    if (_messenger != nullptr && _messenger->send_response != nullptr)
        _messenger->send_response(_messenger, _response, bytes.data(), bytes.size());
}

} // namespace caretmend
