#pragma once

#include "tool/tasks/task_call.h"

#include <QString>
#include <QtGlobal>

// "Master": the current account's values, as the worker reads them.
struct AccountCalls
{
    static constexpr CallName service = "Master";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using IsAloneMode = Call<"isAloneMode", bool()>;
    using IsUserMode = Call<"isUserMode", bool()>;
    using IsUserLogged = Call<"isUserLogged", bool()>;
    using Uid = Call<"uid", qint64()>;
    using LoggedUid = Call<"loggedUid", qint64()>;
    using Token = Call<"token", PlainText()>;
    // The membership's name ("advance", ...) and value.
    using VipType = Call<"vipType", PlainText()>;
    using VipTypeValue = Call<"vipTypeValue", qint64()>;
    // The cloud space of the membership, in its unit and in bytes.
    using SulCloudSize = Call<"sulCloudSize", qint64()>;
    using CloudSize = Call<"cloudSize", qint64()>;
    // The profile and the membership records as their fields.
    using GetProfile = Call<"profile", TaskValue()>;
    using GetMember = Call<"member", TaskValue()>;

    using All = CallList<IsAloneMode, IsUserMode, IsUserLogged, Uid, LoggedUid, Token, VipType, VipTypeValue,
        SulCloudSize, CloudSize, GetProfile, GetMember>;
};
