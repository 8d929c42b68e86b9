#pragma once

#include "entity/sync/document/column_map.h"
#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/emergency_level.h"
#include "tool/tasks/task_codec.h"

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

template<> struct TaskCodec<DocumentId>
{
    static TaskValue encode(const DocumentId &id);
    static DocumentId decode(const TaskValue &value);
};

// Rows as column maps (one object of column name and value per row). The worker builds the objects
// straight into `rows`, which move into the message (their texts are not copied again); the UI
// thread reads them as `maps`.
struct ColumnMapRows
{
    TaskValue rows = TaskValue::array();
    QList<ColumnMap> maps;
};

template<> struct TaskCodec<ColumnMapRows>
{
    static TaskValue encode(const ColumnMapRows &rows) { return rows.rows; }
    static TaskValue encode(ColumnMapRows &&rows) { return std::move(rows.rows); }
    static ColumnMapRows decode(const TaskValue &value);
    // Anything but a list of objects fails as "列映射列表".
    static ColumnMapRows read(const TaskParams &params, qsizetype index);
};

// A page number or size: a positive integer ("正整数" otherwise).
struct PageNumber
{
    int value = 1;
};

template<> struct TaskCodec<PageNumber>
{
    static TaskValue encode(PageNumber page) { return page.value; }
    static PageNumber decode(const TaskValue &value) { return {task_codec::decode<int>(value)}; }
    static PageNumber read(const TaskParams &params, qsizetype index);
};
