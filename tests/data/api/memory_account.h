/*
 * Implements the account interface with public fields, so that a test can set the uid and tokens
 * directly and read back what the client reported. The invalidation methods both record the call
 * and change the token, so later requests see the new state.
 */
#pragma once

#include "data/api/api_account.h"

#include <vector>

// An account held in memory for the tests.
class MemoryAccount : public ApiAccount
{
public:
    qint64 uidValue = 7;
    QString tokenValue = QString(64, QLatin1Char('L'));
    QString sTokenValue;
    int vipTypeValue = 2;
    std::vector<InvalidReason> invalidations;
    int sTokenInvalidations = 0;
    int fills = 0;

    static MemoryAccount guest()
    {
        MemoryAccount account;
        account.uidValue = 0;
        account.tokenValue.clear();
        return account;
    }

    qint64 uid() const override { return uidValue; }
    QString token() const override { return tokenValue; }
    QString sToken() const override { return sTokenValue; }
    int vipType() const override { return vipTypeValue; }
    QCoro::Task<> fillUserInfo(UserInfoDto info) override
    {
        ++fills;
        // Without a basic part the old short token stays, but the fill is still counted.
        if (info.basic)
            sTokenValue = info.basic->token;
        co_return;
    }
    void invalidToken(InvalidReason reason) override
    {
        invalidations.push_back(reason);
        // The token is replaced by a word for the reason, not cleared, so token() stays non-empty
        // after an invalidation.
        tokenValue
            = reason == InvalidReason::expired ? QStringLiteral("expired") : QStringLiteral("userLoginLimit");
    }
    void invalidSToken() override
    {
        ++sTokenInvalidations;
        sTokenValue.clear();
    }
};
