#pragma once

#include "data/api/api_account.h"

// The account state as the REST client sees it.
class MasterApiAccount : public ApiAccount
{
public:
    qint64 uid() const override;
    QString token() const override;
    QString sToken() const override;
    int vipType() const override;
    QCoro::Task<> fillUserInfo(UserInfoDto info) override;
    void invalidToken(InvalidReason reason) override;
    void invalidSToken() override;

    // Installs how the process-wide client `api()` is built: the program's setup with this account.
    static void installApi();
};
