#include "data/api/api_error.h"

ApiError::ApiError(int code, QString message, std::shared_ptr<IResponse> response)
    : AppException(std::move(message))
    , _code(code)
    , _response(std::move(response))
{ }
