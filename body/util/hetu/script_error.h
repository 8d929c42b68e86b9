#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace hetu {

// A failure of a script: bad syntax, an unknown name, a wrong call, a run over its limits, or a host
// operation that refused its arguments.
class ScriptError : public std::exception
{
public:
    explicit ScriptError(QString message);

    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

// The interpreter's text for a name that nothing defines: "undefined: <name>".
QString undefined(const QString &name);

} // namespace hetu
