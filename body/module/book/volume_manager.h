#pragma once

#include "entity/sync/document/document_special_client.h"
#include "module/book/base_manager.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class AppClock;

// Reads and changes the volumes of a book; changes go through the sync manager at the default
// level. Holds no state.
class VolumeManager : public BaseManager
{
public:
    explicit VolumeManager(const AppClock *clock = nullptr);

    // A new volume after the book's last top-level item.
    QCoro::Task<DocumentSpecialClient> createVolume(std::int64_t bookId, QString name);
    // The greatest live chapter sort of the volume; for 0, the greatest of the live volume sorts and
    // the live top-level chapter sorts. 0 when there is none.
    std::int64_t getMaxSort(std::int64_t bookId, std::int64_t volumeId) const;
    QCoro::Task<> modifyName(std::int64_t volumeId, QString name);
    // Moves the volume and its live chapters to the trash under one time stamp (chapters already
    // there keep theirs); a volume without any chapter row is deleted for good instead.
    QCoro::Task<> trashVolume(std::int64_t bookId, std::int64_t volumeId);
    std::int64_t getCount(std::int64_t bookId) const;
    QList<std::shared_ptr<ContentsVolumeVo>> getContentsVolumeVos(std::int64_t bookId) const;
    QList<std::shared_ptr<ContentsVolumeSortVo>> getContentsVolumeSortVos(std::int64_t bookId) const;
    QList<ContentsVolumeNaiveVo> getContentsVolumeNaiveVos(std::int64_t bookId) const;

private:
    const AppClock *_clock;
};

// The process-wide volume manager (system clock).
VolumeManager &volumeManager();
