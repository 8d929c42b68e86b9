/*
 * Converts the message to UTF-8 at construction, so that what() can return a pointer that stays
 * valid as long as the exception lives.
 */
#include "util/app_exception.h"

// _utf8 is built from _message, which must therefore stay declared first.
AppException::AppException(QString message)
    : _message(std::move(message))
    , _utf8(_message.toUtf8())
{ }

const char *AppException::what() const noexcept
{
    return _utf8.constData();
}
