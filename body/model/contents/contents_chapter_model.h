#pragma once

#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "page/base_model.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DocStatusMonitor;
class PageVisibleNotifier;
class Scheduler;

// The contents tree of one book for the writing page: volume rows, chapter rows with the sync state
// of their documents and "add" rows, in the order the tree shows them. Rebuilt from the book store on
// ready(), on refresh() and (through a 300 ms throttle) whenever the book's current chapter, a
// volume's name, sort or trash time, or a chapter's volume, title, sort, trash time, update time or
// sync state changes; rebuilds wait while the page is hidden. The first read lists the rows without
// their sync state, which follows in a read of its own (rows show no mark until it has come).
class ContentsChapterModel : public BaseModel
{
    Q_OBJECT

public:
    // The id of the chapter open in the editor, 0 when none.
    using WritingIdGetter = std::function<std::int64_t()>;

    static constexpr std::chrono::milliseconds throttleDelay {300};

    ContentsChapterModel(std::int64_t bookId, bool reverse, WritingIdGetter writingId,
        Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~ContentsChapterModel() override;

    std::int64_t bookId() const { return _bookId; }
    bool reverse() const { return _reverse; }
    void setReverse(bool reverse) { _reverse = reverse; }

    // The displayed rows; empty before the first rebuild.
    const QList<ContentsVoPtr> &contents() const { return _contents; }
    // The word total of the book at the last rebuild.
    std::int64_t bookWords() const { return _bookWords; }
    std::int64_t writingId() const { return _writingId; }
    // The displayed index of the chapter being written; none before the first rebuild.
    std::optional<int> writingIndex() const { return _writingIndex; }
    bool hasBuilt() const { return _built; }
    // The page feeds its visibility here; rebuilds are held back while it is off.
    PageVisibleNotifier &pageVisible() const { return *_pageVisible; }

    // Reads the rows off the UI thread and rebuilds them; a failing read keeps the rows shown and
    // fails the task, and a rebuild that finds a newer one started drops its rows.
    QCoro::Task<> refresh();
    // The first call starts watching the documents and the first read at once; later calls ask for a
    // rebuild through the throttle.
    void ready();
    // Stops watching the documents.
    void dispose();

    // Runs once, in registration order, after the next rebuild has been shown.
    void addContentsUpdateCallback(std::function<void()> callback);
    // The next rebuild that finds the chapter being written inside a volume expands that volume.
    void expandWritingOnce() { _expandWriting = true; }
    // Asks the list to scroll to a row (before the first rebuild nothing happens).
    void scrollToTarget(int index);
    // The list's end: the last row, or the first in reverse order.
    void scrollToFoot();
    // The chapter being written became known after the rows were listed (a page opened without one
    // chooses it off the UI thread): the rows are rebuilt around it, its volume opened and the row
    // placed in view.
    void writingChosen();
    // The editor shows another chapter: its row (when listed) is marked instead, without a rebuild or a
    // move of the view.
    void writingShown();
    // Marks a row as the one being written, without a rebuild.
    void swapWritingChapter(int index, const ContentsChapterWithSyncVo &row);
    // Expands or collapses the volume row at the index in place.
    void toggleVolume(int index);
    // One step of a drag; answers whether the row moved (see contents_drop).
    bool moveRow(int from, int to);

    // The rows in stored order (normal order; in reverse order mirrored back, volume lists too).
    QList<ContentsVoPtr> realContents() const;

    // "<volumes>卷，<chapters>章\n全书 <words>字" over the displayed rows.
    QString bookStatistics() const;

    // The rows of a rebuild from the store's rows, keeping the expanded flags of `previous`; pure.
    struct Built
    {
        QList<ContentsVoPtr> rows;
        std::int64_t words = 0;
        std::optional<int> writingIndex;
        bool expandWritingUsed = false;
        // The volume opened for the chapter being written (it is marked on the volume's row).
        std::shared_ptr<ContentsVolumeVo> expandedVolume;
    };
    static Built build(QList<std::shared_ptr<ContentsVolumeVo>> volumes,
        QList<std::shared_ptr<ContentsChapterWithSyncVo>> chapters, const QList<ContentsVoPtr> &previous,
        std::int64_t writingId, bool expandWriting, bool reverse);

signals:
    // The rows were replaced (a rebuild) or changed in place (expand, collapse, a drag step).
    void contentsChanged();
    void bookWordsChanged(std::int64_t words);
    // The sync marks of the rows listed without them have come (the rows themselves are unchanged).
    void syncMarksChanged();
    // The list should bring the row into view (animated unless it is the first placement).
    void scrollRequested(int index, bool animated);

private:
    // Rebuilds from the last rows read around the chapter being written; `place` brings it into view.
    void show(std::int64_t writingId, bool place);
    // Shows rows built from the last rows read.
    void apply(Built built, std::int64_t writingId, bool place);
    // Fills in the sync marks of the rows of the read `generation`, unless a newer read has started.
    QCoro::Task<> readSyncMarks(std::int64_t generation);

    std::int64_t _bookId;
    bool _reverse;
    WritingIdGetter _writingIdGetter;
    Scheduler *_scheduler;
    std::unique_ptr<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<DocStatusMonitor> _monitor;
    QList<ContentsVoPtr> _contents;
    // The rows of the last read, which every rebuild arranges.
    QList<std::shared_ptr<ContentsVolumeVo>> _readVolumes;
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> _readChapters;
    std::int64_t _bookWords = 0;
    std::int64_t _writingId = 0;
    std::optional<int> _writingIndex;
    bool _expandWriting = true;
    bool _built = false;
    bool _disposed = false;
    QList<std::function<void()>> _pendingCallbacks;
    // Rebuilds started; a rebuild that finds a newer one started drops its rows.
    std::int64_t _generation = 0;
};
