#pragma once

#include "entity/dto/json_fields.h"
#include "entity/vip_type.h"

// The public record of a word-race player.
struct PlayerInfo
{
    qint64 uid = 0;
    QString name;
    QString avatar;
    qint64 gender = 0;
    VipType vipType; // 3 profession, 2 advance, any other level free

    static PlayerInfo fromJson(const Json &json);
    Json toJson() const;
    // The placeholder shown until the real record is fetched: "玩家<uid>".
    static PlayerInfo named(qint64 uid);
};
