/*
 * Converts the sync engine's values to and from the TaskValue form in which they cross between the
 * worker and the UI thread. Most codecs only forward to document_message, which knows the layouts.
 * The ones with logic of their own check the shape or range of what arrives, and the read()
 * variants report a bad call parameter by its index and the expected type.
 */
#include "module/processor/calls/document_codecs.h"

#include "entity/sync/document/document_message.h"
#include "module/write/sync/writer_document_types.h"

#include <limits>

namespace message = document_message;

TaskValue TaskCodec<DocumentAttrPtr>::encode(const DocumentAttrPtr &attr)
{
    // The pointer is dereferenced unchecked, so attr must not be null.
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
    // A value that names no level is an error here and is not replaced by a default, so a misread
    // level cannot pass unnoticed.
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

TaskValue TaskCodec<DocumentId>::encode(const DocumentId &id)
{
    return message::fromDocumentId(id);
}

DocumentId TaskCodec<DocumentId>::decode(const TaskValue &value)
{
    return message::toDocumentId(value);
}

ColumnMapRows TaskCodec<ColumnMapRows>::decode(const TaskValue &value)
{
    if (!value.is_array())
        task_codec::wrongValue();
    // Only maps is filled; rows keeps its empty array. Encoding the decoded value again would
    // therefore give an empty list, as encode() sends rows alone.
    ColumnMapRows read;
    read.maps.reserve(qsizetype(value.size()));
    for (const TaskValue &map : value) {
        if (!map.is_object())
            task_codec::wrongValue();
        read.maps.append(message::toColumnMap(map));
    }
    return read;
}

// Does the work of decode() for a call's parameter, so that a wrong row is reported with the
// parameter's index and the expected type.
ColumnMapRows TaskCodec<ColumnMapRows>::read(const TaskParams &params, qsizetype index)
{
    ColumnMapRows read;
    const TaskValue &list = params.list(index);
    read.maps.reserve(qsizetype(list.size()));
    for (const TaskValue &map : list) {
        if (!map.is_object())
            params.wrongType(index, "列映射列表");
        read.maps.append(message::toColumnMap(map));
    }
    return read;
}

PageNumber TaskCodec<PageNumber>::read(const TaskParams &params, qsizetype index)
{
    const qint64 value = params.integer(index);
    // Checked as a 64-bit value before the cast, which then cannot lose anything: 2147483647
    // passes, while 0 and 2147483648 are refused.
    if (value < 1 || value > std::numeric_limits<int>::max())
        params.wrongType(index, "正整数");
    return {int(value)};
}
