#include "module/processor/calls/writer_document_type_dao_calls.h"

#include "module/sync/document/document_message.h"
#include "util/message_text.h"

TaskValue TaskCodec<EntityIdGroups>::encode(const EntityIdGroups &ids)
{
    TaskValue groups = TaskValue::array();
    for (const auto &[kind, group] : ids.groups)
        groups.push_back(TaskValue::array({kind.toStdString(), document_message::fromIds(group)}));
    return groups;
}

EntityIdGroups TaskCodec<EntityIdGroups>::read(const TaskParams &params, qsizetype index)
{
    const QStringList kinds = WriterDocumentTypeDaoCalls::Kinds::names();
    EntityIdGroups read;
    for (const TaskValue &group : params.list(index)) {
        if (!group.is_array() || group.size() != 2 || !message_text::isText(group[0]))
            params.wrongType(index, "依赖查询列表");
        QString kind = message_text::toQString(group[0]);
        if (!kinds.contains(kind))
            params.wrongType(index, "依赖查询列表");
        read.groups.append({std::move(kind), document_message::toIds(group[1])});
    }
    return read;
}
