#include "module/processor/calls/document_codecs.h"

#include "module/sync/document/document_message.h"
#include "module/write/sync/writer_document_types.h"

namespace message = document_message;

TaskValue TaskCodec<DocumentAttrPtr>::encode(const DocumentAttrPtr &attr)
{
    return message::fromAttr(*attr);
}

DocumentAttrPtr TaskCodec<DocumentAttrPtr>::decode(const TaskValue &value)
{
    return message::toAttr(value, WriterDocumentTypes::markOf);
}

TaskValue TaskCodec<DocumentClient>::encode(const DocumentClient &record)
{
    return message::fromClient(record);
}

DocumentClient TaskCodec<DocumentClient>::decode(const TaskValue &value)
{
    return message::toClient(value);
}

TaskValue TaskCodec<DocumentSpecialClient>::encode(const DocumentSpecialClient &record)
{
    return message::fromSpecialClient(record);
}

DocumentSpecialClient TaskCodec<DocumentSpecialClient>::decode(const TaskValue &value)
{
    return message::toSpecialClient(value, WriterDocumentTypes::markOf);
}

TaskValue TaskCodec<EmergencyLevel>::encode(EmergencyLevel level)
{
    return message::fromLevel(level);
}

EmergencyLevel TaskCodec<EmergencyLevel>::decode(const TaskValue &value)
{
    const std::optional<EmergencyLevel> level = message::toLevel(value);
    if (!level)
        throw AppException(QStringLiteral("无法读取传来的同步级别"));
    return *level;
}

TaskValue TaskCodec<CloudStat>::encode(const CloudStat &stat)
{
    return message::fromCloudStat(stat);
}

CloudStat TaskCodec<CloudStat>::decode(const TaskValue &value)
{
    return message::toCloudStat(value);
}
