#pragma once

#include "data/api/api_response.h"
#include "util/service_error.h"

#include <memory>

// The one failure of a REST call. code is the server's result code, 0 for a failure in the program
// or on the way, or minus the HTTP status of a failing answer whose body is not a JSON object.
class ApiError : public ServiceError
{
public:
    ApiError(int code, QString message, std::shared_ptr<IResponse> response = nullptr);

    const std::shared_ptr<IResponse> &response() const { return _response; }

private:
    std::shared_ptr<IResponse> _response;
};
