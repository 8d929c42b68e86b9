#pragma once

#include "util/app_exception.h"

#include <QString>

// An error of the sync numbering: below 2000 the engine's, 2000 to 2999 the service's, 3000 and
// above this client's data. Two are equal when class and code match.
class DocSyncException : public AppException
{
public:
    DocSyncException(int error, QString message);

    int error() const noexcept { return _error; }
    virtual QString className() const { return QStringLiteral("DocSyncException"); }
    QString toString() const;

    bool operator==(const DocSyncException &other) const;

    // Raises the exception class of the code's range with the code's table message; 0 returns.
    static void handlerError(int code);

private:
    int _error;
};

class ServerDocSyncException : public DocSyncException
{
public:
    using DocSyncException::DocSyncException;
    QString className() const override { return QStringLiteral("ServerDocSyncException"); }
};

class ClientDocSyncException : public DocSyncException
{
public:
    using DocSyncException::DocSyncException;
    QString className() const override { return QStringLiteral("ClientDocSyncException"); }
};
