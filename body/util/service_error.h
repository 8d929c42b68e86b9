#pragma once

#include "util/app_exception.h"

// A failure a remote service answered: its code and message. The REST client's errors are of this
// kind, and keep it when they cross to the worker thread.
class ServiceError : public AppException
{
public:
    ServiceError(int code, QString message)
        : AppException(std::move(message))
        , _code(code)
    { }

    int code() const { return _code; }

private:
    int _code;
};
