/*
 * Carries the worker's start values across as a six-item list and rebuilds them by position. The
 * two functions share the item order, so a field added or moved in one needs the same index in the
 * other.
 */
#include "module/processor/calls/tool_calls.h"

TaskValue TaskCodec<WorkReadyValues>::encode(const WorkReadyValues &values)
{
    TaskValue list = TaskValue::array();
    list.push_back(values.debug);
    list.push_back(task_codec::encode(values.dataDir));
    list.push_back(task_codec::encode(values.cacheDir));
    list.push_back(task_codec::encode(values.documentDir));
    list.push_back(values.devices);
    list.push_back(values.uid);
    return list;
}

WorkReadyValues TaskCodec<WorkReadyValues>::decode(const TaskValue &value)
{
    const TaskParams values(QStringLiteral("Tool"), QStringLiteral("onWorkReady"), value);
    WorkReadyValues ready;
    ready.debug = values.boolean(0);
    ready.dataDir = values.text(1);
    ready.cacheDir = values.text(2);
    ready.documentDir = values.optionalText(3);
    ready.devices = values.at(4);
    // The record is taken over raw, so its shape is checked here.
    if (!ready.devices.is_object())
        values.wrongType(4, "设备信息");
    ready.uid = values.integer(5);
    return ready;
}
