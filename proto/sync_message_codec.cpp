/*
 * Raises the failure that the decode template reports when parsing fails.
 */
#include "sync_message_codec.h"

#include "util/app_exception.h"

void SyncMessageCodec::failDecode()
{
    throw AppException(QStringLiteral("云同步数据无法解析"));
}
