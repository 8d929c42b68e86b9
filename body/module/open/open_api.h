#pragma once

#include "module/open/login_result.h"

#include <QCoroTask>
#include <QObject>

// One adapter of an external sign-in. login() completes with the user's identity at the provider or
// fails with a text meant for the author; destroy() ends a login still pending with "操作未完成",
// which callers do not show.
class OpenApi : public QObject
{
    Q_OBJECT

public:
    // The failure of a login that its caller ended itself.
    static inline const QString unfinishedText = QStringLiteral("操作未完成");

    using QObject::QObject;

    virtual QCoro::Task<LoginResult> login() = 0;
    virtual QCoro::Task<> destroy() = 0;
};
