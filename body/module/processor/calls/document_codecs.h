#pragma once

#include "module/processor/task_codec.h"
#include "module/sync/document/document_attr.h"
#include "module/sync/document/document_client.h"
#include "module/sync/document/document_id.h"
#include "module/sync/document/document_special_client.h"
#include "module/sync/document/emergency_level.h"

// The sync engine's values as they cross (document_message): a record as its fields, a record with
// values with its "attrs", an attribute value as {"type", "mask", "value"} rebuilt with the receiving
// thread's mark of the writer's types, a level as its name.

template<> struct TaskCodec<DocumentAttrPtr>
{
    static TaskValue encode(const DocumentAttrPtr &attr);
    static DocumentAttrPtr decode(const TaskValue &value);
};

template<> struct TaskCodec<DocumentClient>
{
    static TaskValue encode(const DocumentClient &record);
    static DocumentClient decode(const TaskValue &value);
};

template<> struct TaskCodec<DocumentSpecialClient>
{
    static TaskValue encode(const DocumentSpecialClient &record);
    static DocumentSpecialClient decode(const TaskValue &value);
};

template<> struct TaskCodec<EmergencyLevel>
{
    static TaskValue encode(EmergencyLevel level);
    static EmergencyLevel decode(const TaskValue &value);
};

template<> struct TaskCodec<CloudStat>
{
    static TaskValue encode(const CloudStat &stat);
    static CloudStat decode(const TaskValue &value);
};
