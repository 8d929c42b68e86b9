/*
 * Holds the sign-in input and turns it into the JSON request body.
 */
#include "entity/ro/login_ro.h"

#include "util/app_exception.h"

using namespace JsonFields;

LoginRo::LoginRo(qint64 type, QString identity, QString credential)
    : type(type)
    , identity(std::move(identity))
    , credential(std::move(credential))
{ }

void LoginRo::setupPassword(const QString &value)
{
    // The flag starts at 0, and an empty flag also differs from 1, so a password is refused until
    // the flag has been set to 1.
    if (flag != 1)
        throw AppException(QStringLiteral("无需设置登录密码"));
    password = value;
}

Json LoginRo::toJson(const QString &deviceName) const
{
    Json json = {{"type", type}, {"identity", toStd(identity)}, {"credential", toStd(credential)}};
    if (password)
        json["password"] = toStd(*password);
    json["device"] = toStd(deviceName);
    return json;
}
