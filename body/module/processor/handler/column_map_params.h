#pragma once

#include "module/sync/document/column_map.h"

#include <QList>

class TaskParams;

// The list of column maps a task carries at `index` (each map an object of column name to value).
QList<ColumnMap> columnMapsParam(const TaskParams &params, qsizetype index);
