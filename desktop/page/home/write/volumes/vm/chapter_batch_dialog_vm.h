#pragma once

#include "chapter_batch_selection.h"
#include "entity/vo/chapter_vo.h"
#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class DocStatusMonitor;
class PageVisibleNotifier;
class Scheduler;

// The batch dialog's lists: the tree of volumes owning their chapters and root chapters, and every
// live chapter in stored order. Reloaded when the dialog is ready and, at most once a second, after
// a change of a volume's name, sort or trash time or of a chapter's volume, title, word count, sort
// or trash time; while the dialog is hidden a pending reload waits for it. Trashes and merges
// chosen chapters.
class ChapterBatchDialogVm : public SimpleViewModel
{
    Q_OBJECT

public:
    // A merge stops as soon as the running word total passes this.
    static constexpr std::int64_t mergeWordLimit = 20000;

    explicit ChapterBatchDialogVm(
        std::int64_t bookId, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~ChapterBatchDialogVm() override;

    void ready() override;
    void refresh() override;
    void dispose() override;

    std::int64_t bookId() const { return _bookId; }
    bool loaded() const { return _loaded; }
    // The display list; empty until the first reload.
    const QList<ContentsVoPtr> &rows() const { return _rows; }
    const QList<ChapterRowPtr> &chapters() const { return _chapters; }
    PageVisibleNotifier &pageVisible() const { return *_pageVisible; }

    // Reads the rows off the UI thread and publishes them (rowsChanged); a reload that finds a newer
    // one started drops its rows.
    QCoro::Task<> load();

    // Behind the waiting indicator, all in one batch; "删除成功" on success.
    QCoro::Task<bool> trashChapter(QList<ChapterRowPtr> chapters);
    // One new chapter after the last chosen one, in its volume, holding every chosen chapter's
    // title and text; the chosen chapters stay. "合并成功" on success.
    QCoro::Task<bool> mergeChapter(QList<ChapterRowPtr> chapters, QString title);

    // The tree of a reload: volumes in order, each owning its chapters; a root chapter whose sort
    // is not above a volume's sort goes before it; the rest (root chapters after the last volume,
    // chapters of a volume that is not live) follow in stored order. Sets the chapters' volume link.
    static QList<ContentsVoPtr> buildTree(
        const QList<std::shared_ptr<ContentsVolumeSortVo>> &volumes, const QList<ChapterRowPtr> &chapters);
    // The merged text of the bodies in the given order; fails past the word limit.
    static QString mergedText(const QList<ChapterBodyVo> &bodies);

signals:
    void rowsChanged();

private:
    std::int64_t _bookId;
    Scheduler *_scheduler;
    std::unique_ptr<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<DocStatusMonitor> _monitor;
    QList<ContentsVoPtr> _rows;
    QList<ChapterRowPtr> _chapters;
    bool _loaded = false;
    bool _disposed = false;
    std::int64_t _generation = 0;
};
