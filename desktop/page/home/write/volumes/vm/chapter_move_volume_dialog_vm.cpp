/*
 * Supplies the volumes a chapter can go to and carries out the dialog's writes. load runs at the
 * start, on refresh and after a new volume, and ends with volumesChanged, on which the dialog
 * redraws. Creating, importing and moving each wrap their work in a coroutine with captured values
 * and answer with a bool, so callers test a result instead of catching errors.
 */
#include "chapter_move_volume_dialog_vm.h"

#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "tool/log/common_log.h"
#include "waiting_toast.h"

#include <QPointer>

ChapterMoveVolumeDialogVm::ChapterMoveVolumeDialogVm(std::int64_t bookId, QObject *parent)
    : SimpleViewModel(false, parent)
    , _bookId(bookId)
{ }

void ChapterMoveVolumeDialogVm::initState()
{
    SimpleViewModel::initState();
    load();
}

void ChapterMoveVolumeDialogVm::refresh()
{
    load();
}

void ChapterMoveVolumeDialogVm::load()
{
    QList<ContentsVolumeNaiveVo> volumes;
    ContentsVolumeNaiveVo root;
    // Id 0 stands for the top level: it is the volumeId of root chapters and the dialog's choice
    // until a row is tapped.
    root.id = 0;
    root.name = QStringLiteral("书籍目录");
    volumes.append(root);
    // If the read fails, the error is logged and the root row is still published, so the top level
    // stays available as a target.
    try {
        volumes.append(volumeManager().getContentsVolumeNaiveVos(_bookId));
    } catch (...) {
        CommonLog::logError(QStringLiteral("ChapterMoveVolumeDialogVm.load:book=%1:").arg(_bookId)
            + errorText(std::current_exception()));
    }
    _volumes = std::move(volumes);
    emit volumesChanged();
}

QCoro::Task<bool> ChapterMoveVolumeDialogVm::createNewVolume(QString name)
{
    QPointer<ChapterMoveVolumeDialogVm> self(this);
    const std::int64_t bookId = _bookId;
    auto creating = [bookId, name]() -> QCoro::Task<bool> {
        auto making = volumeManager().createVolume(bookId, name);
        co_await std::move(making);
        co_return true;
    };
    auto guarded = catchErrorData(std::move(creating));
    const auto done = co_await std::move(guarded);
    // done is empty when the creation failed. If this object has gone meanwhile, the answer is
    // false even though the volume may have been made.
    if (!done || !self)
        co_return false;
    // Reloads before answering, so the caller finds the new volume in the list.
    self->load();
    co_return true;
}

// Throws at the first id that has no chapter or whose chapter belongs to another book; an empty
// list passes.
void ChapterMoveVolumeDialogVm::requireLiveChapters(
    std::int64_t bookId, const QList<std::int64_t> &chapterIds)
{
    for (const std::int64_t id : chapterIds) {
        const std::optional<BookChapterPo> chapter = chapterManager().getChapter(id);
        if (!chapter || chapter->bookId != bookId)
            throw AppException(QStringLiteral("章节不存在或已被删除"));
    }
}

QCoro::Task<bool> ChapterMoveVolumeDialogVm::importToVolume(
    QList<QList<DocumentAttrPtr>> chapters, std::int64_t volumeId)
{
    const std::int64_t bookId = _bookId;
    auto importing = [bookId, volumeId, chapters]() -> QCoro::Task<> {
        // Thrown inside the task, so that it is reported the same way as a failed import.
        if (chapters.isEmpty())
            throw AppException(QStringLiteral("没有可导入的章节"));
        auto creating = chapterManager().createChaptersByImport(bookId, volumeId, chapters);
        co_await std::move(creating);
    };
    auto waitingFor = waitingWithToast(this, std::move(importing), QStringLiteral("导入成功"));
    const bool done = co_await std::move(waitingFor);
    co_return done;
}

QCoro::Task<bool> ChapterMoveVolumeDialogVm::moveToVolume(
    QList<std::int64_t> chapterIds, std::int64_t volumeId)
{
    const std::int64_t bookId = _bookId;
    auto moving = [bookId, volumeId, chapterIds]() -> QCoro::Task<> {
        // Runs before the store call, so one missing chapter stops the whole move with nothing
        // changed.
        requireLiveChapters(bookId, chapterIds);
        auto storing = chapterManager().moveToVolume(bookId, chapterIds, volumeId);
        co_await std::move(storing);
    };
    auto waitingFor = waitingWithToast(this, std::move(moving), QStringLiteral("移动成功"));
    const bool done = co_await std::move(waitingFor);
    co_return done;
}
