#pragma once

#include "data/api/api_response.h"
#include "util/app_exception.h"

#include <memory>

// The one failure of a REST call. code is the server's result code, 0 for a failure in the program
// or on the way, or minus the HTTP status of a failing answer whose body is not a JSON object.
class ApiError : public AppException
{
public:
    ApiError(int code, QString message, std::shared_ptr<IResponse> response = nullptr);

    int code() const { return _code; }
    const std::shared_ptr<IResponse> &response() const { return _response; }

private:
    int _code;
    std::shared_ptr<IResponse> _response;
};
