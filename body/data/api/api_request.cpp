/*
 * Looks up an answer header regardless of case; the first match wins, and an absent name gives an
 * empty array.
 */
#include "data/api/api_request.h"

QByteArray ApiAnswer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}
