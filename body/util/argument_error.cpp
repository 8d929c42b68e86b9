/*
 * Adds an argument's name and value to AppException, whose message() holds only the explanation.
 */
#include "util/argument_error.h"

ArgumentError::ArgumentError(QString name, QString message, QString value)
    : AppException(std::move(message))
    , _name(std::move(name))
    , _value(std::move(value))
{ }

QString ArgumentError::toString() const
{
    // One arg() call fills all three places in a single pass, so a "%1" inside a value stays as
    // written.
    return QStringLiteral("Invalid argument (%1): %2: %3").arg(_name, message(), _value);
}
