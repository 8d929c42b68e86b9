/*
 * Registers one call without parameters for each account value, read from Master's static
 * functions when the call runs. Nothing is cached here, so an answer reflects the account at that
 * moment.
 */
#include "module/processor/handler/master_value_handler.h"

#include "entity/dto/user_info_dto.h"
#include "module/account/master.h"
#include "module/processor/ui_calls/account_calls.h"

MasterValueHandler::MasterValueHandler()
    : Handler(QStringLiteral("Master"))
{
    using Calls = AccountCalls;
    on<Calls::IsAloneMode>([] { return Master::isAloneMode(); });
    on<Calls::IsUserMode>([] { return Master::isUserMode(); });
    on<Calls::IsUserLogged>([] { return Master::isUserLogged(); });
    on<Calls::Uid>([] { return Master::uid(); });
    on<Calls::LoggedUid>([] { return Master::loggedUid(); });
    on<Calls::Token>([] { return PlainText(Master::token()); });
    // This call gives the type by name, the next one by value.
    on<Calls::VipType>([] { return PlainText(Master::vipType().name()); });
    on<Calls::VipTypeValue>([] { return Master::vipTypeValue(); });
    on<Calls::SulCloudSize>([] { return Master::sulCloudSize(); });
    on<Calls::CloudSize>([] { return Master::cloudSize(); });
    // The profile and the member record are converted afresh on each call.
    on<Calls::GetProfile>([] { return TaskValue(Master::profile().toJson()); });
    on<Calls::GetMember>([] { return TaskValue(Master::member().toJson()); });
}
