/*
 * Creates, renames and trashes the volumes of a book and passes its listings on from the volume
 * DAO. Changes are built as attribute lists and awaited through the sync manager, while sorts and
 * chapter rows are read straight from the DAOs. Rename and trash fetch the volume's record first,
 * since the modifying calls take records and not ids.
 */
#include "module/book/volume_manager.h"

#include "module/book/attr_values.h"
#include "module/book/owner_refusal.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_volume.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <algorithm>

VolumeManager::VolumeManager(const AppClock *clock)
    : _clock(clock ? clock : AppClock::system())
{ }

QCoro::Task<DocumentSpecialClient> VolumeManager::createVolume(std::int64_t bookId, QString name)
{
    requireLiveBook(bookId);
    // Volume 0 stands for the top level, so loose chapters count too: a largest volume sort of 300
    // and a top-level chapter at 500 put the new volume at 600.
    const std::int64_t largest = getMaxSort(bookId, 0);
    QList<DocumentAttrPtr> attrs {
        attr_values::of(DocBookVolume::markBookId(), bookId),
        attr_values::of(DocBookVolume::markName(), name),
        attr_values::of(DocBookVolume::markIntro(), QString()),
        attr_values::of(DocBookVolume::markSort(), largest + 100),
        attr_values::of(DocBookVolume::markTrashedAt(), 0),
    };
    auto creating = syncManager().createDocument(std::move(attrs));
    DocumentSpecialClient record;
    // Only an ArgumentError is translated here; other exceptions pass to the awaiting caller.
    try {
        record = co_await std::move(creating);
    } catch (const ArgumentError &error) {
        raiseOwnerRefusal(error);
    }
    co_return record;
}

std::int64_t VolumeManager::getMaxSort(std::int64_t bookId, std::int64_t volumeId) const
{
    const std::int64_t chapters = chapterDao().getEndSort(bookId, volumeId);
    if (volumeId != 0)
        return chapters;
    // Volumes and loose chapters share one numbering at the top level, so the larger of the two
    // ends counts.
    return std::max(volumeDao().getEndSortByBookId(bookId), chapters);
}

QCoro::Task<> VolumeManager::modifyName(std::int64_t volumeId, QString name)
{
    auto asking = syncManager().getDocumentClient(volumeId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        throw AppException(QStringLiteral("分卷不存在或已被删除"));
    auto modifying
        = syncManager().modifyDocument(*record, {attr_values::of(DocBookVolume::markName(), name)});
    co_await std::move(modifying);
}

QCoro::Task<> VolumeManager::trashVolume(std::int64_t bookId, std::int64_t volumeId)
{
    // The rows include chapters already in the trash, so a volume whose chapters are all trashed
    // is itself trashed and not deleted.
    const QList<BookChapterPo> chapters = chapterDao().listChapterIdVolumeIdTrashedAt(bookId, volumeId);
    if (chapters.isEmpty()) {
        auto deleting = syncManager().deleteDocument(volumeId);
        co_await std::move(deleting);
        co_return;
    }
    const std::int64_t stamp = _clock->nowMs();
    QList<std::int64_t> live;
    for (const BookChapterPo &chapter : chapters)
        if (chapter.trashedAt == 0)
            live.append(chapter.id);
    QList<DocumentClient> records;
    // Empty when every chapter is already trashed; the volume alone is then changed.
    if (!live.isEmpty()) {
        auto asking = syncManager().getDocumentClients(live);
        records = co_await std::move(asking);
    }
    auto askingVolume = syncManager().getDocumentClient(volumeId);
    // Awaited before anything is modified, so a missing volume raises with its chapters still
    // untouched.
    const std::optional<DocumentClient> volume = co_await std::move(askingVolume);
    if (!volume)
        throw AppException(QStringLiteral("分卷不存在或已被删除"));
    QList<QList<DocumentAttrPtr>> lists;
    // Lists and records are matched by position: two live chapters and the volume give three of
    // each, with the volume last in both.
    for (qsizetype i = 0; i < records.size(); ++i)
        lists.append({attr_values::of(DocBookChapter::markTrashedAt(), stamp)});
    records.append(*volume);
    lists.append({attr_values::of(DocBookVolume::markTrashedAt(), stamp)});
    auto modifying = syncManager().modifyDocuments(std::move(records), std::move(lists));
    co_await std::move(modifying);
}

std::int64_t VolumeManager::getCount(std::int64_t bookId) const
{
    return volumeDao().getCountByBookId(bookId);
}

QList<std::shared_ptr<ContentsVolumeVo>> VolumeManager::getContentsVolumeVos(std::int64_t bookId) const
{
    return volumeDao().listAllContentsVolumeVos(bookId);
}

QList<std::shared_ptr<ContentsVolumeSortVo>> VolumeManager::getContentsVolumeSortVos(
    std::int64_t bookId) const
{
    return volumeDao().listAllContentsVolumeSortVos(bookId);
}

QList<ContentsVolumeNaiveVo> VolumeManager::getContentsVolumeNaiveVos(std::int64_t bookId) const
{
    return volumeDao().listContentsVolumeNaiveVos(bookId);
}

VolumeManager &volumeManager()
{
    static GlobalSlate::Lazy<VolumeManager> manager("volumeManager()");
    return manager.get();
}
