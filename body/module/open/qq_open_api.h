#pragma once

#include "module/open/web_open_api.h"

// QQ: its authorisation page, then the access token, the identity (unionid) and the user's profile.
class QQOpenApi : public WebOpenApi
{
    Q_OBJECT

public:
    explicit QQOpenApi(QObject *parent = nullptr);

    static Provider provider();
    // "男" 1, "女" 2, anything else 0.
    static qint64 genderOf(const QString &text);
};
