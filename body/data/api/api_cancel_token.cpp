/*
 * Latches the first cancellation, storing flag and message before the signal so slots can read
 * them.
 */
#include "data/api/api_cancel_token.h"

void ApiCancelToken::cancel(const QString &message)
{
    if (_cancelled)
        return;
    _cancelled = true;
    _message = message;
    emit cancelled();
}
