#pragma once

#include "tool/tasks/task_call.h"

#include <QtGlobal>

// "MasterExecutor": the account switches the worker follows before any page hears of them.
struct MasterCalls
{
    static constexpr CallName service = "MasterExecutor";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using OnAccountLogin = Call<"onAccountLogin", void(qint64 uid, bool guestDataKept)>;
    using OnAccountLogout = Call<"onAccountLogout", void()>;
    using OnTokenInvalid = Call<"onTokenInvalid", void()>;
};
