#pragma once

#include "entity/dto/json_fields.h"

// One word-race room.
struct SpellingRoomDto
{
    qint64 roomNo = 0;
    QString name;
    QString intro;
    qint64 play = 1; // 1 word race, 2 time race
    bool lock = false;
    bool audience = false;
    QString condition;
    qint64 max = 0;
    qint64 count = 0;
    bool started = false;
    std::optional<qint64> autoStart;
    std::optional<bool> repeat;

    static SpellingRoomDto fromJson(const Json &json);
    Json toJson() const;

protected:
    void read(const Json &json);
};

// The room the player is in, with the device that holds it.
struct SpellingHasRoomDto : SpellingRoomDto
{
    QString deviceName;
    QString deviceId;
    QString password;

    static SpellingHasRoomDto fromJson(const Json &json);
    Json toJson() const;

protected:
    void read(const Json &json);
};

// The answer of creating or entering a room.
struct SpellingInRoomDto : SpellingHasRoomDto
{
    static SpellingInRoomDto fromJson(const Json &json);
};
