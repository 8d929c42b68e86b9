/*
 * Hands code and message to ServiceError and shares the response, null by default.
 */
#include "data/api/api_error.h"

ApiError::ApiError(int code, QString message, std::shared_ptr<IResponse> response)
    : ServiceError(code, std::move(message))
    , _response(std::move(response))
{ }
