#pragma once

#include "entity/dto/json_fields.h"
#include "entity/dto/lock_mode.h"

// A running write room.
struct WriteRoomInfoDto
{
    QString roomNo;
    qint64 ling = 0;
    const LockMode *lockMode = &LockMode::writeWord;
    qint64 lockTarget = 0;
    qint64 rescued = 0;
    qint64 rescueMax = 0;
    std::optional<QStringList> whites;
    std::optional<QStringList> brakes;

    // Fails with "不支持的锁定模式" for a lock-mode code that no mode carries.
    static WriteRoomInfoDto fromJson(const Json &json);
    Json toJson() const;
};
