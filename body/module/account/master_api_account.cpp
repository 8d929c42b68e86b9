#include "module/account/master_api_account.h"

#include "data/api/api_wrapper.h"
#include "module/account/master.h"

qint64 MasterApiAccount::uid() const
{
    return Master::uid();
}

QString MasterApiAccount::token() const
{
    return Master::token();
}

QString MasterApiAccount::sToken() const
{
    return Master::sToken();
}

int MasterApiAccount::vipType() const
{
    return int(Master::vipTypeValue());
}

QCoro::Task<> MasterApiAccount::fillUserInfo(UserInfoDto info)
{
    // The short-token fetch asks for the basic block: short token and push address. An answer that
    // arrives after a logout or an invalid login belongs to the account that has gone.
    if (Master::isUserLogged())
        Master::onFillUserInfo(info, UserInfoDto::basicSection);
    co_return;
}

void MasterApiAccount::invalidToken(InvalidReason reason)
{
    // Started here, finished by the account state on its own.
    auto running
        = Master::invalidToken(reason == InvalidReason::expired ? InvalidType(InvalidType::expired)
                                                                : InvalidType(InvalidType::userLoginLimit));
}

void MasterApiAccount::invalidSToken()
{
    Master::invalidSToken();
}

void MasterApiAccount::installApi()
{
    static MasterApiAccount account;
    ApiWrapper::installSetup([] { return ApiSetup::standard(&account); });
}
