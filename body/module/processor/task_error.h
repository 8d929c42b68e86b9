#pragma once

#include "util/app_exception.h"

#include <QString>

#include <exception>
#include <nlohmann/json.hpp>

// A failure as it crosses the bridge: a plain message text, or an error object that keeps its kind
// and fields (a sync exception its code, a service error its code, an argument error its name and
// value). Only copied data: a REST error crosses as a ServiceError with its code and message, its
// response stays on the thread it came from.
class TaskError
{
public:
    enum class Kind { text, docSync, serverDocSync, clientDocSync, validate, api, argument, other };

    Kind kind = Kind::text;
    int code = 0;
    QString message;
    // The argument's name, or the class of an error of another kind.
    QString name;
    QString value;

    static TaskError text(QString message);
    // The failure held by `error`, classified by its class.
    static TaskError capture(std::exception_ptr error);

    bool isText() const { return kind == Kind::text; }
    // Throws the failure again on this thread, as an object of its own kind.
    [[noreturn]] void raise() const;

    QString toString() const;
    nlohmann::ordered_json toJson() const;
};

// A failure of a kind that has no class of its own here, thrown again on the receiving thread.
class RemoteTaskError : public AppException
{
public:
    explicit RemoteTaskError(TaskError error);
    const TaskError &error() const { return _error; }

private:
    TaskError _error;
};
