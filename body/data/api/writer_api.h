#pragma once

#include "data/api/api_service.h"
#include "entity/dto/correct_acquire_dto.h"
#include "entity/dto/correct_commit_dto.h"
#include "entity/dto/correct_config_dto.h"
#include "entity/dto/lock_mode.h"
#include "entity/dto/write_room_config_dto.h"
#include "entity/dto/write_room_info_dto.h"

class BaseApiWrapper;

// The writer service: the write room, the daily statistics report and online proof-reading. Room
// finish and rescue, the report and the proof-reading commit are signed.
class WriterApi
{
public:
    WriterApi(BaseApiWrapper &root, ApiService &service);

    QCoro::Task<WriteRoomConfigDto> roomConfig(ApiCancelToken *cancel = nullptr);
    QCoro::Task<WriteRoomInfoDto> roomCreate(
        const LockMode &mode, qint64 target, ApiCancelToken *cancel = nullptr);
    QCoro::Task<WriteRoomInfoDto> roomCurrent(ApiCancelToken *cancel = nullptr);
    // status: 2 goal reached, 3 given up.
    QCoro::Task<> roomFinish(QString roomNo, qint64 status, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> roomRescue(QString roomNo, ApiCancelToken *cancel = nullptr);
    // The day's statistics record in its key order (day, words, duration, lazy, lazyDuration,
    // frequents, enter, begin, finish, leave).
    QCoro::Task<> statReport(Json stat, ApiCancelToken *cancel = nullptr);
    QCoro::Task<CorrectConfigDto> correctConfig(ApiCancelToken *cancel = nullptr);
    // Adds the account's membership level code as the third value.
    QCoro::Task<CorrectCommitDto> correctCommit(
        QString text, qint64 costLing, ApiCancelToken *cancel = nullptr);
    QCoro::Task<CorrectAcquireDto> correctAcquire(QString ticket, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> correctCancel(QString ticket, ApiCancelToken *cancel = nullptr);

private:
    Json signedExtras(const char *field, const QString &constant) const;

    BaseApiWrapper &_root;
    ApiService &_service;
};
