#pragma once

#include "entity/sync/document/document_attr.h"
#include "entity/vo/volume_vo.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

// The targets of the move-to-volume and import-to-volume dialog ("书籍目录", id 0, then the book's
// live volumes) and the three things it does: make a volume, move chosen chapters to the end of a
// target, import parsed chapters there.
class ChapterMoveVolumeDialogVm : public SimpleViewModel
{
    Q_OBJECT

public:
    explicit ChapterMoveVolumeDialogVm(std::int64_t bookId, QObject *parent = nullptr);

    void initState() override;
    void refresh() override;

    std::int64_t bookId() const { return _bookId; }
    // Empty until loaded.
    const QList<ContentsVolumeNaiveVo> &volumes() const { return _volumes; }

    // Makes the volume and reloads the targets; a refusal is a failure toast and false.
    QCoro::Task<bool> createNewVolume(QString name);
    // Behind the waiting indicator; a failure is a failure toast and false.
    QCoro::Task<bool> importToVolume(QList<QList<DocumentAttrPtr>> chapters, std::int64_t volumeId);
    // Every chapter must still be live in the book; otherwise nothing moves.
    QCoro::Task<bool> moveToVolume(QList<std::int64_t> chapterIds, std::int64_t volumeId);

    // The chapters that are no longer live in the book fail the whole batch ("章节不存在或已被删除").
    static void requireLiveChapters(std::int64_t bookId, const QList<std::int64_t> &chapterIds);

signals:
    void volumesChanged();

private:
    void load();

    std::int64_t _bookId;
    QList<ContentsVolumeNaiveVo> _volumes;
};
