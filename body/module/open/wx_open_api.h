#pragma once

#include "module/open/web_open_api.h"

#include <QJsonValue>

// WeChat: its QR-code sign-in page, then the access token with the openid and the user's profile
// (with the unionid).
class WXOpenApi : public WebOpenApi
{
    Q_OBJECT

public:
    explicit WXOpenApi(QObject *parent = nullptr);

    static Provider provider();
    // `sex` 1 gives 1, 2 gives 2, anything else (0, absent) 0.
    static qint64 genderOf(const QJsonValue &sex);
};
