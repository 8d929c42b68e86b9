/*
 * Turns sync error codes into typed exceptions, each with its translated message. Equality
 * compares the dynamic class and the code but ignores the message.
 */
#include "entity/sync/error/doc_sync_exception.h"

#include "entity/sync/error/sync_error_code.h"

#include <typeinfo>

DocSyncException::DocSyncException(int error, QString message)
    : AppException(std::move(message))
    , _error(error)
{ }

QString DocSyncException::toString() const
{
    return QStringLiteral("DocSyncException{error: %1, message: %2}").arg(_error).arg(message());
}

bool DocSyncException::operator==(const DocSyncException &other) const
{
    return typeid(*this) == typeid(other) && _error == other._error;
}

void DocSyncException::handlerError(int code)
{
    if (code == 0)
        return;
    const QString text = SyncErrorCode::translate(code);
    // The highest range must be tested first: 3101 also satisfies the 2000 test below and would
    // otherwise raise the server class.
    if (code >= 3000)
        throw ClientDocSyncException(code, text);
    if (code >= 2000)
        throw ServerDocSyncException(code, text);
    throw DocSyncException(code, text);
}
