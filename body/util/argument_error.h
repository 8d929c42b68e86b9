#pragma once

#include "util/app_exception.h"

#include <QString>

// An argument that a function cannot work with: its name, the message and the offending value.
class ArgumentError : public AppException
{
public:
    ArgumentError(QString name, QString message, QString value);

    const QString &name() const { return _name; }
    const QString &value() const { return _value; }
    // "Invalid argument (<name>): <message>: <value>"
    QString toString() const;

private:
    QString _name;
    QString _value;
};
