#include "entity/dto/player_info.h"

using namespace JsonFields;

PlayerInfo PlayerInfo::fromJson(const Json &json)
{
    requireObject(json, "player");
    // The avatar key must be there, though its text may be empty.
    return {requiredInt(json, "uid"), requiredText(json, "name"), requiredText(json, "avatar"),
        requiredInt(json, "gender"), VipType::fromLevel(requiredInt(json, "vipType"))};
}

Json PlayerInfo::toJson() const
{
    return {{"uid", uid}, {"name", toStd(name)}, {"avatar", toStd(avatar)}, {"gender", gender},
        {"vipType", vipType.level()}};
}

// For uid 42 the name is "玩家42". The avatar is empty, the gender 0 and the level free.
PlayerInfo PlayerInfo::named(qint64 uid)
{
    return {uid, QStringLiteral("玩家") + QString::number(uid), QString(), 0, VipType(VipType::free)};
}
