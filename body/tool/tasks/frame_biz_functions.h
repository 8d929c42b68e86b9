#pragma once

#include "tool/tasks/call_table.h"

class AppNetwork;

// The functions of the UI-side handler "Biz" that belong to the frame (FrameBizCalls); the bridge's
// Biz handler takes them into its table:
//   "log" (level word, message): writes the line (CommonLog::writeForwarded; "缺少Log类型" otherwise),
//   "Toasts.showInfo" / "Toasts.showFail" (message): shows the toast on the UI thread,
//   "network.isConnected" / "network.isDisconnected": answered from the network state.
class FrameBizFunctions
{
public:
    explicit FrameBizFunctions(AppNetwork &network);

    static bool handles(const QString &function);
    // Adds the functions to the table of "Biz"; they keep this object, which outlives the table.
    void registerOn(CallTable &table);
    // One function alone, as the table runs it; any other fails with "Biz处理器未找到<function>方法".
    QCoro::Task<TaskValue> execute(QString function, TaskValue params);

private:
    AppNetwork &_network;
    CallTable _calls;
};
