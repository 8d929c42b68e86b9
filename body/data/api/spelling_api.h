#pragma once

#include "data/api/api_service.h"
#include "entity/dto/player_info.h"
#include "entity/dto/spelling_record_dto.h"
#include "entity/dto/spelling_room_dto.h"
#include "entity/dto/spelling_room_list_dto.h"
#include "entity/dto/spelling_rule_dto.h"
#include "entity/dto/spelling_setting_dto.h"
#include "entity/dto/spelling_welcome_dto.h"

#include <optional>
#include <vector>

class BaseApiWrapper;

// The word-race service: rules, lobby setting, rooms, race history and player records.
class SpellingApi
{
public:
    SpellingApi(BaseApiWrapper &root, ApiService &service);

    QCoro::Task<SpellingRuleDto> getSpellingRule(ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingSettingDto> getSetting(ApiCancelToken *cancel = nullptr);
    // The lobby settings named in targets get the values at the same positions.
    QCoro::Task<> modifyProfile(QStringList targets, Json values, ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingWelcomeDto> welcome(ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingRoomListDto> getRooms(qint64 page, ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingRoomDto> searchRoom(qint64 roomNo, ApiCancelToken *cancel = nullptr);
    // play: 1 word race, 2 time race; condition: words or minutes; password: 6 digits or none.
    QCoro::Task<SpellingInRoomDto> createRoom(qint64 play, qint64 condition, qint64 maxPlayer,
        std::optional<QString> password, std::optional<qint64> timing, bool repeat,
        std::optional<QString> name, std::optional<QString> intro, ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingInRoomDto> entryRoom(
        qint64 roomNo, std::optional<QString> password, ApiCancelToken *cancel = nullptr);
    QCoro::Task<SpellingRecordDto> getRecords(qint64 page, ApiCancelToken *cancel = nullptr);
    QCoro::Task<PlayerInfo> getPlayerInfo(qint64 uid, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::vector<PlayerInfo>> getPlayerInfos(
        const std::vector<qint64> &uids, ApiCancelToken *cancel = nullptr);

private:
    BaseApiWrapper &_root;
    ApiService &_service;
};
