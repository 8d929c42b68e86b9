#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace caretmend {

// The answer to one call. It answers exactly once: later answers are dropped, and a result that is
// destroyed unanswered answers "not implemented".
class MethodResult
{
public:
    MethodResult(CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *response);
    ~MethodResult();

    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;

    void success(const nlohmann::json &result);
    void error(const std::string &code, const std::string &message, const nlohmann::json &details = nullptr);
    void notImplemented();

    bool answered() const { return _answered; }

private:
    void send(const std::vector<std::uint8_t> &bytes);

    CorvanePluginMessenger *_messenger;
    CorvanePluginResponseHandle *_response;
    bool _answered = false;
};

} // namespace caretmend
