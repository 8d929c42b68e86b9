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
    FrameBizFunctions() = delete;

    // Adds the functions to the table of "Biz"; they keep the network, which outlives the table.
    static void registerOn(CallTable &table, AppNetwork &network);
};
