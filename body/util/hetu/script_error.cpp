/*
 * Keeps the message twice, because what() must return a pointer that outlives the call.
 */
#include "util/hetu/script_error.h"

namespace hetu {

ScriptError::ScriptError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toUtf8())
{ }

QString undefined(const QString &name)
{
    return QStringLiteral("undefined: ") + name;
}

} // namespace hetu
