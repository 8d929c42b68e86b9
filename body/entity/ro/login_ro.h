#pragma once

#include "entity/dto/json_fields.h"

#include <QString>

#include <optional>

// What the sign-in page collected for a sign-in by valid code (type 1) or by password (type 2).
class LoginRo
{
public:
    LoginRo(qint64 type, QString identity, QString credential);

    qint64 type;
    QString identity;
    QString credential;
    std::optional<QString> password;
    std::optional<qint64> flag = 0; // 1: the number has no account yet

    // Stores a password for the new account; fails with "无需设置登录密码" unless the flag is 1.
    void setupPassword(const QString &value);
    // The sign-in body: type, identity, credential, password only when set, then the device name.
    Json toJson(const QString &deviceName) const;
};
