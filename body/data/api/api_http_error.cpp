/*
 * Keeps the message a second time as UTF-8, because what() hands out a pointer into that member.
 */
#include "data/api/api_http_error.h"

ApiHttpError::ApiHttpError(Type type, ApiRequest request, QString message)
    : _type(type)
    , _request(std::move(request))
    , _message(std::move(message))
    , _utf8(_message.toUtf8())
{ }
