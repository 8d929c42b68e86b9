#pragma once

#include "entity/dto/lock_mode.h"
#include "entity/dto/write_room_info_dto.h"

#include <QString>
#include <QStringList>

#include <optional>

// One stay as the writer service created it, and its stored form: a JSON object with the keys "a"
// to "h" under the setting "WriteRoomInfo", and "u" for the account it belongs to (the setting is
// the machine's, not the account's).
struct WriteRoomInfo
{
    QString roomNo;
    qint64 ling = 0;
    const LockMode *lockMode = &LockMode::writeWord;
    qint64 lockTarget = 0;
    qint64 rescued = 0;
    qint64 rescueMax = 0;
    std::optional<QStringList> whites;
    std::optional<QStringList> brakes;
    // The account that entered the stay; none in a record written before it was kept.
    std::optional<qint64> uid;

    static WriteRoomInfo fromDto(const WriteRoomInfoDto &dto);
    // Fails with "不支持的锁定模式" for an unknown mode code, and on any other damage.
    static WriteRoomInfo fromJson(const QString &text);
    QString toJson() const;
    QString toString() const;

    // Whether the stay belongs to another account than `uid`.
    bool ownedByOther(qint64 uid) const { return this->uid && *this->uid != uid; }

    // Takes every field of the service's answer but the room number.
    void update(const WriteRoomInfoDto &dto);
    // The room number without its leading zeros.
    QString roomNoPure() const;
    // Whether the other number names this room: equal once leading zeros are dropped from both.
    bool checkRoomNo(const QString &other) const;
};
