/*
 * Raises the decode template's failure, with the message id in its text.
 */
#include "spelling_codec.h"

#include "util/app_exception.h"

void SpellingCodec::failDecode(quint32 id)
{
    throw AppException(QStringLiteral("拼字消息无法解析：%1").arg(id));
}
