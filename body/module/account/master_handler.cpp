/*
 * Answers the worker's questions about the current account by matching the function name against a
 * fixed list and returning one value read from Master at that moment. Nothing is cached, so
 * questions asked before and after an account switch can get answers from different accounts.
 */
#include "module/account/master_handler.h"

#include "entity/dto/user_info_dto.h"
#include "module/account/master.h"
#include "util/app_exception.h"

nlohmann::ordered_json MasterHandler::handle(const QString &function)
{
    if (function == QLatin1String("isAloneMode"))
        return Master::isAloneMode();
    if (function == QLatin1String("isUserMode"))
        return Master::isUserMode();
    if (function == QLatin1String("isUserLogged"))
        return Master::isUserLogged();
    if (function == QLatin1String("uid"))
        return Master::uid();
    if (function == QLatin1String("loggedUid"))
        return Master::loggedUid();
    // Text leaves as UTF-8, since the JSON library takes std::string and not QString.
    if (function == QLatin1String("token"))
        return Master::token().toStdString();
    if (function == QLatin1String("vipType"))
        return Master::vipType().name().toStdString();
    if (function == QLatin1String("vipTypeValue"))
        return Master::vipTypeValue();
    if (function == QLatin1String("sulCloudSize"))
        return Master::sulCloudSize();
    if (function == QLatin1String("cloudSize"))
        return Master::cloudSize();
    if (function == QLatin1String("profile"))
        return Master::profile().toJson();
    if (function == QLatin1String("member"))
        return Master::member().toJson();
    // The comparisons are exact and case-sensitive, so "UID" ends here too.
    throw AppException(
        QLatin1String(handlerName) + QStringLiteral("处理器未找到") + function + QStringLiteral("方法"));
}
