#pragma once

#include "module/open/open_platform.h"

#include <QMetaType>
#include <QString>

#include <optional>

// What the bind-account page needs of an external sign-in that no account is bound to yet; the page
// adds the ticket of the phone's code check and, for a new number, the password.
struct ThirdRegisterData
{
    OpenPlatform platform = OpenPlatform::qq;
    QString openId;
    std::optional<QString> password;
    std::optional<QString> ticket;
    QString name;
    QString avatar;
    qint64 gender = 0;
};

Q_DECLARE_METATYPE(ThirdRegisterData)
