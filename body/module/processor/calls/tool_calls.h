#pragma once

#include "module/processor/work_environment.h"
#include "tool/tasks/task_call.h"

// The values the worker gets ready with cross as the list [debug flag, data folder, cache folder,
// document folder or null, the device record, the uid].
template<> struct TaskCodec<WorkReadyValues>
{
    static TaskValue encode(const WorkReadyValues &values);
    static WorkReadyValues decode(const TaskValue &value);
};

// "Tool": what the worker needs of the program to get ready.
struct ToolCalls
{
    static constexpr CallName service = "Tool";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using OnWorkReady = Call<"onWorkReady", WorkReadyValues()>;

    using All = CallList<OnWorkReady>;
};
