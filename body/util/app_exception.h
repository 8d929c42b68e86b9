#pragma once

#include <QString>

#include <exception>

// The failure every layer raises: it carries the Chinese message that a page shows to the author.
// Subsystems derive their own (with codes) from it.
class AppException : public std::exception
{
public:
    explicit AppException(QString message);

    const QString &message() const noexcept { return _message; }
    const char *what() const noexcept override;

private:
    QString _message;
    QByteArray _utf8;
};
