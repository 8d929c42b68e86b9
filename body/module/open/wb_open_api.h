#pragma once

#include "module/open/web_open_api.h"

// Weibo: its authorisation page, then the access token with the uid and the user's profile (idstr).
class WBOpenApi : public WebOpenApi
{
    Q_OBJECT

public:
    explicit WBOpenApi(QObject *parent = nullptr);

    static Provider provider();
    // "m" 1, "f" 2, anything else 0.
    static qint64 genderOf(const QString &text);
};
