#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The UI side of the worker's "Master" tasks: answers with the current account's values.
class MasterHandler
{
public:
    static constexpr const char *handlerName = "Master";

    // The answer to a task by function name; an unknown name fails with the bridge's message.
    static nlohmann::ordered_json handle(const QString &function);
};
