#pragma once

#include "tool/tasks/task_call.h"

// The functions of the UI handler "Biz" that belong to the frame: the worker's log lines, toasts
// and the network state.
struct FrameBizCalls
{
    static constexpr CallName service = "Biz";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    // The level word ("trace", "debug", "info", "warn", "error") and the line. A message that is
    // not a text is written (and shown) as its masked text.
    using Log = Call<"log", void(PlainText level, TaskValue message)>;
    using ShowInfo = Call<"Toasts.showInfo", void(TaskValue message)>;
    using ShowFail = Call<"Toasts.showFail", void(TaskValue message)>;
    using IsConnected = Call<"network.isConnected", bool()>;
    using IsDisconnected = Call<"network.isDisconnected", bool()>;

    using All = CallList<Log, ShowInfo, ShowFail, IsConnected, IsDisconnected>;
};
