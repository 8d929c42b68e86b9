#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// Sends a task to a UI handler through the worker's bridge and completes with its answer; fails
// with "工作线程未连接" on a thread without a bridge.
QCoro::Task<nlohmann::ordered_json> uiTask(QString handler, QString function, nlohmann::ordered_json params);
