/*
 * Converts the user information and its five sections between JSON and structs. UserInfoDto looks
 * up each section and passes a present one to that section's own fromJson. Sections are optional,
 * but a present one that breaks its own rules fails the whole object. On writing, an absent
 * section is left out entirely instead of being written as null.
 */
#include "entity/dto/user_info_dto.h"

#include "util/app_exception.h"

using namespace JsonFields;

Basic Basic::fromJson(const Json &json)
{
    requireObject(json, "basic");
    return {requiredText(json, "token"), requiredText(json, "channel")};
}

Json Basic::toJson() const
{
    return {{"token", toStd(token)}, {"channel", toStd(channel)}};
}

// Only the registration time may be missing; the birthday is kept as text and its format is not
// checked.
Profile Profile::fromJson(const Json &json)
{
    requireObject(json, "profile");
    Profile p;
    p.registerTime = optInt(json, "registerTime");
    p.name = requiredText(json, "name");
    p.avatar = requiredText(json, "avatar");
    p.gender = requiredInt(json, "gender");
    p.birthday = requiredText(json, "birthday");
    return p;
}

Json Profile::toJson() const
{
    return {{"registerTime", integer(registerTime)}, {"name", toStd(name)}, {"avatar", toStd(avatar)},
        {"gender", gender}, {"birthday", toStd(birthday)}};
}

// The stored value counts milliseconds since 1970 in UTC, and the result is in local time:
// 86400000 is midnight UTC of 2 January 1970. Callers must be ready for the exception when the
// time is absent.
QDateTime Profile::registerDate() const
{
    if (!registerTime)
        throw AppException(QStringLiteral("注册时间未设置"));
    return QDateTime::fromMSecsSinceEpoch(*registerTime);
}

// Here a missing or null key becomes an empty text, so "not given" and "empty" cannot be told
// apart afterwards. A value that is not text still fails.
Account Account::fromJson(const Json &json)
{
    requireObject(json, "account");
    return {textOr(json, "phone", {}), textOr(json, "email", {}), textOr(json, "qq", {}),
        textOr(json, "wx", {}), textOr(json, "wb", {}), textOr(json, "apple", {})};
}

Json Account::toJson() const
{
    return {{"phone", toStd(phone)}, {"email", toStd(email)}, {"qq", toStd(qq)}, {"wx", toStd(wx)},
        {"wb", toStd(wb)}, {"apple", toStd(apple)}};
}

// Only "a" must be present. A missing or null "b" gives 1 and the other numbers 0, but a number
// sent as text, such as "2", fails.
Member Member::fromJson(const Json &json)
{
    requireObject(json, "member");
    Member m;
    m.a = requiredText(json, "a");
    m.vipType = intOr(json, "b", 1);
    m.expiredAt = intOr(json, "c", 0);
    m.cloudSize = intOr(json, "d", 0);
    m.deviceCount = intOr(json, "e", 0);
    m.historyCount = intOr(json, "f", 0);
    m.ambientSoundType = intOr(json, "g", 0);
    m.voiceReadingType = intOr(json, "h", 0);
    return m;
}

Json Member::toJson() const
{
    return {{"vipType", vipType}, {"expiredAt", expiredAt}, {"cloudSize", cloudSize},
        {"deviceCount", deviceCount}, {"historyCount", historyCount}, {"ambientSoundType", ambientSoundType},
        {"voiceReadingType", voiceReadingType}};
}

// Unlike the balance in LingChangeDto, this one is required whenever the wallet section is there.
Wallet Wallet::fromJson(const Json &json)
{
    requireObject(json, "wallet");
    return {requiredInt(json, "ling")};
}

Json Wallet::toJson() const
{
    return {{"ling", ling}};
}

UserInfoDto UserInfoDto::fromJson(const Json &json)
{
    requireObject(json, "info");
    UserInfoDto info;
    // A null section counts as missing; a section that is a list or a text throws.
    if (const Json *v = optObject(json, "basic"))
        info.basic = Basic::fromJson(*v);
    if (const Json *v = optObject(json, "profile"))
        info.profile = Profile::fromJson(*v);
    if (const Json *v = optObject(json, "account"))
        info.account = Account::fromJson(*v);
    if (const Json *v = optObject(json, "member"))
        info.member = Member::fromJson(*v);
    if (const Json *v = optObject(json, "wallet"))
        info.wallet = Wallet::fromJson(*v);
    return info;
}

Json UserInfoDto::toJson() const
{
    // Starting from an empty object gives {} when no section is set; a null would be refused by
    // fromJson.
    Json json = Json::object();
    if (basic)
        json["basic"] = basic->toJson();
    if (profile)
        json["profile"] = profile->toJson();
    if (account)
        json["account"] = account->toJson();
    if (member)
        json["member"] = member->toJson();
    if (wallet)
        json["wallet"] = wallet->toJson();
    return json;
}
