/*
 * Turns one list parameter of a task into column maps, keeping their order.
 */
#include "module/processor/handler/column_map_params.h"

#include "module/sync/document/document_message.h"
#include "tool/tasks/task_params.h"

QList<ColumnMap> columnMapsParam(const TaskParams &params, qsizetype index)
{
    QList<ColumnMap> maps;
    for (const nlohmann::ordered_json &map : params.list(index)) {
        // Checked before conversion, so the error names the parameter that holds the bad element.
        if (!map.is_object())
            params.wrongType(index, "列映射列表");
        maps.append(document_message::toColumnMap(map));
    }
    return maps;
}
