/*
 * Answers with fixed values around the uid given at construction, so the account stays signed in
 * and unchanged for its whole life.
 */
#pragma once

#include "data/api/api_account.h"

// A signed-in account for the REST client of a benchmark.
class BenchAccount : public ApiAccount
{
public:
    explicit BenchAccount(qint64 uid)
        : _uid(uid)
    { }

    qint64 uid() const override { return _uid; }
    QString token() const override { return QString(64, QLatin1Char('L')); }
    QString sToken() const override { return QStringLiteral("short-bench"); }
    int vipType() const override { return 2; }
    QCoro::Task<> fillUserInfo(UserInfoDto) override { co_return; }
    // Ignored, as is the short token's invalidation below: both tokens are constants, so the same
    // ones are returned afterwards.
    void invalidToken(InvalidReason) override { }
    void invalidSToken() override { }

private:
    qint64 _uid;
};
