#pragma once

#include "tool/tasks/task_call.h"

// "Devices": the worker's copy of the device record.
struct DevicesCalls
{
    static constexpr CallName service = "Devices";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    // The record as its fields.
    using Get = Call<"get", TaskValue()>;

    using All = CallList<Get>;
};
