#pragma once

#include "entity/dto/user_info_dto.h"
#include "entity/po/account_po.h"

#include <QCoroTask>
#include <QString>

// What the REST client needs of the current account: its tokens, storing a refreshed short token and
// invalidating the login when the service says so. The account state provides it.
class ApiAccount
{
public:
    enum class InvalidReason { expired, userLoginLimit };

    virtual ~ApiAccount() = default;

    virtual qint64 uid() const = 0;
    // The long login token; longer than 50 characters while signed in.
    virtual QString token() const = 0;
    // The short business token; empty when there is none.
    virtual QString sToken() const = 0;
    // The membership level code of the account.
    virtual int vipType() const = 0;
    // Merges the user information into the account record and completes when it is saved.
    virtual QCoro::Task<> fillUserInfo(UserInfoDto info) = 0;
    // Ends the login (started without waiting).
    virtual void invalidToken(InvalidReason reason) = 0;
    // Forgets the short business token.
    virtual void invalidSToken() = 0;

    bool isUserLogged() const { return AccountPo::isSignedInToken(token()); }
};
