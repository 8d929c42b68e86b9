/*
 * Keeps the rows of a book's contents tree in step with the store. ready() sets up a monitor that
 * calls refresh(); refresh() reads the rows in the background, build() arranges them and apply()
 * publishes them through the signals. The last rows read are kept, so the tree can be rearranged
 * around another chapter without a new read, while opening a volume, dragging and moving the
 * writing mark change the shown rows directly. _generation and _disposed are checked after the
 * reads, so an outdated answer is dropped.
 */
#include "model/contents/contents_chapter_model.h"

#include "model/contents/contents_drop.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_volume.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/novel/writes.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Lists the attributes whose change calls for a rebuild. A row that starts to depend on another
// attribute needs it added here, or a change to that attribute alone may leave the tree as it was.
QList<DocType> watchedTypes()
{
    return {
        DocType::change(DocBook::documentType, {DocBook::markWriteChapterId()}),
        DocType::change(DocBookVolume::documentType,
            {DocBookVolume::markName(), DocBookVolume::markSort(), DocBookVolume::markTrashedAt()}),
        DocType::change(DocBookChapter::documentType,
            {DocBookChapter::markVolumeId(), DocBookChapter::markTitle(), DocBookChapter::markSort(),
                DocBookChapter::markTrashedAt(), DocBookChapter::markUpdatedAt()},
            true),
    };
}

// A volume's add row takes over the volume's id and sort; with null it keeps the defaults and
// stands for the whole list. The volume's list owns the row, and the row points back with a plain
// pointer, so the two do not keep each other alive.
std::shared_ptr<ContentsChapterAddVo> addRow(ContentsVolumeVo *volume)
{
    auto add = std::make_shared<ContentsChapterAddVo>();
    if (volume) {
        add->id = volume->id;
        add->sort = volume->sort;
        add->volume = volume;
    }
    return add;
}

} // namespace

// Nothing is watched or read until ready() or refresh() is called. A null scheduler stands for the
// system's.
ContentsChapterModel::ContentsChapterModel(
    std::int64_t bookId, bool reverse, WritingIdGetter writingId, Scheduler *scheduler, QObject *parent)
    : BaseModel(parent)
    , _bookId(bookId)
    , _reverse(reverse)
    , _writingIdGetter(std::move(writingId))
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _pageVisible(std::make_unique<PageVisibleNotifier>(true))
{ }

ContentsChapterModel::~ContentsChapterModel()
{
    dispose();
}

namespace {

// The last row marked as written (0 when none).
int lastOpenedRow(const QList<ContentsVoPtr> &rows)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        auto *chapter = dynamic_cast<ContentsChapterVo *>(rows.at(i).get());
        if (chapter && chapter->opened)
            return i;
    }
    return 0;
}

} // namespace

// Arranges everything in stored order first and mirrors it only at the end. It uses no model
// state, so it can run on the read's thread, but it does write into the rows it is given (opened,
// parent, expanded, chapters, words). The same rows must therefore not be built on two threads at
// once.
ContentsChapterModel::Built ContentsChapterModel::build(QList<std::shared_ptr<ContentsVolumeVo>> volumes,
    QList<std::shared_ptr<ContentsChapterWithSyncVo>> chapters, const QList<ContentsVoPtr> &previous,
    std::int64_t writingId, bool expandWriting, bool reverse)
{
    Built built;
    // Kept by id, because a new read can bring new volume objects for the same volumes.
    QHash<std::int64_t, bool> expandedBefore;
    for (const ContentsVoPtr &row : previous) {
        if (auto *volume = dynamic_cast<ContentsVolumeVo *>(row.get()))
            expandedBefore.insert(volume->id, volume->expanded);
    }
    for (const auto &chapter : chapters) {
        chapter->opened = writingId != 0 && chapter->id == writingId;
        chapter->parent = nullptr;
    }

    // One pass sorts the chapters out: those of a listed volume go under it (in stored order), the
    // others (top level, or of a volume not listed) stay in stored order.
    using ChapterPtr = std::shared_ptr<ContentsChapterWithSyncVo>;
    QSet<std::int64_t> listed;
    for (const auto &volume : std::as_const(volumes))
        listed.insert(volume->id);
    QHash<std::int64_t, QList<ChapterPtr>> children;
    QList<ChapterPtr> rest;
    // The list is this call's own copy, so moving pointers out of it leaves the caller's list
    // intact.
    for (ChapterPtr &chapter : chapters) {
        if (chapter->volumeId != 0 && listed.contains(chapter->volumeId))
            children[chapter->volumeId].append(std::move(chapter));
        else
            rest.append(std::move(chapter));
    }
    // Flags instead of removals, so the indexes and the order of rest stay valid across the
    // volumes.
    std::vector<bool> placed(size_t(rest.size()), false);

    QList<ContentsVoPtr> working;
    for (const auto &volume : volumes) {
        if (auto before = expandedBefore.constFind(volume->id); before != expandedBefore.constEnd())
            volume->expanded = *before;
        // A rebuild without a new read gets the same volume objects again; without this reset
        // their chapters, add rows and words would pile up.
        volume->chapters.clear();
        volume->words = 0;
        working.append(volume);
        // Top-level chapters sorted up to the volume come before it.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const ChapterPtr &chapter = rest.at(i);
            // With top-level chapters at sort 1, 3 and 5 and volumes at 2 and 4, the order becomes
            // 1, volume 2, 3, volume 4, and 5 is left for the end. An equal sort puts the chapter
            // before the volume. A chapter of a volume not listed fails the zero test and so comes
            // after the volumes, whatever its sort.
            if (!placed[size_t(i)] && chapter->volumeId == 0 && chapter->sort <= volume->sort) {
                placed[size_t(i)] = true;
                // The volume was just appended, so size - 1 is its place and the chapter lands
                // right before it. Several chapters inserted this way keep their order.
                working.insert(working.size() - 1, chapter);
                built.words += chapter->wordCount;
            }
        }
        for (const ChapterPtr &chapter : children.take(volume->id)) {
            chapter->parent = volume.get();
            volume->chapters.append(chapter);
            volume->words += chapter->wordCount;
            built.words += chapter->wordCount;
            // Clearing the flag lets only one volume open per build. If the written chapter is in
            // no listed volume, expandWritingUsed stays false and the model keeps its request for
            // a later rebuild.
            if (chapter->opened && expandWriting) {
                expandWriting = false;
                built.expandWritingUsed = true;
                built.expandedVolume = volume;
                volume->expanded = true;
            }
        }
        // The list is reversed further down, so the add row goes first here to end up last: add,
        // 1, 2 becomes 2, 1, add.
        if (reverse)
            volume->chapters.prepend(addRow(volume.get()));
        else
            volume->chapters.append(addRow(volume.get()));
    }
    QList<ChapterPtr> remaining;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (!placed[size_t(i)]) {
            remaining.append(rest.at(i));
            built.words += rest.at(i)->wordCount;
        }
    }

    QList<ContentsVoPtr> &rows = built.rows;
    if (!reverse) {
        rows.reserve(working.size() + remaining.size() + 1);
        for (const ContentsVoPtr &row : std::as_const(working)) {
            rows.append(row);
            if (auto *volume = dynamic_cast<ContentsVolumeVo *>(row.get()); volume && volume->expanded)
                rows.append(volume->chapters);
        }
        for (const auto &chapter : std::as_const(remaining))
            rows.append(chapter);
        rows.append(addRow(nullptr));
    } else {
        // The order 1, volume 2, 3, volume 4, 5 is shown as add row, 5, volume 4, 3, volume 2, 1.
        // An open volume's chapters still follow their volume row, which is why they are appended
        // separately and not mirrored with the rest.
        rows.append(addRow(nullptr));
        for (auto it = remaining.crbegin(); it != remaining.crend(); ++it)
            rows.append(*it);
        for (auto it = working.crbegin(); it != working.crend(); ++it) {
            rows.append(*it);
            if (auto *volume = dynamic_cast<ContentsVolumeVo *>(it->get())) {
                // Closed volumes are reversed too, because toggleVolume later inserts this list as
                // it stands.
                std::reverse(volume->chapters.begin(), volume->chapters.end());
                if (volume->expanded)
                    rows.append(volume->chapters);
            }
        }
    }
    built.writingIndex = lastOpenedRow(rows);
    return built;
}

QCoro::Task<> ContentsChapterModel::refresh()
{
    QPointer<ContentsChapterModel> self(this);
    const std::int64_t generation = ++_generation;
    // Thousands of rows are read off the UI thread; the page and the chapter load meanwhile. While
    // nothing is listed yet, the rows come first and their documents' sync state after them.
    const bool marksAfter = !_built;
    // The first rows are built on the read's thread too, for the chapter written as the read
    // starts; they are taken when nothing they depend on changed meanwhile, else built again here.
    struct Early
    {
        std::int64_t writingId = 0;
        bool expandWriting = false;
        bool reverse = false;
        std::optional<Built> built;
    };
    std::shared_ptr<Early> early;
    std::function<void(ContentsRows &)> shape;
    if (!_built && _contents.isEmpty()) {
        // Shared by this coroutine and the closure run by the read. The inputs are copied in here,
        // so the build on the other thread needs nothing from the model.
        early = std::make_shared<Early>();
        early->writingId = _writingIdGetter ? _writingIdGetter() : 0;
        early->expandWriting = _expandWriting;
        early->reverse = _reverse;
        shape = [early](ContentsRows &rows) {
            early->built = build(
                rows.volumes, rows.chapters, {}, early->writingId, early->expandWriting, early->reverse);
        };
    }
    auto reading = chapterManager().readContentsRows(_bookId, !marksAfter, std::move(shape));
    ContentsRows read = co_await std::move(reading);
    // The pointer is tested first, since the other two are members of the model. With reads 4 and
    // 5 under way, read 4 finds _generation at 5 and drops its rows, whichever read ends first.
    if (!self || _disposed || generation != _generation)
        co_return;
    _readVolumes = std::move(read.volumes);
    _readChapters = std::move(read.chapters);
    const std::int64_t writingId = _writingIdGetter ? _writingIdGetter() : 0;
    // Nothing was built since the early build started (a newer read would have a newer generation).
    std::optional<Built> built;
    // If the page opened with no chapter (0) and chapter 12 was chosen during the read, the ids
    // differ and the rows are built again. The volume opened early has to be closed for that,
    // because build() leaves the expanded flag alone when no previous row names the volume.
    if (early && early->built) {
        if (early->writingId == writingId && early->expandWriting == _expandWriting
            && early->reverse == _reverse)
            built = std::move(early->built);
        else if (early->built->expandedVolume)
            // The early build opened the volume of the chapter it was built for: closed again.
            early->built->expandedVolume->expanded = false;
    }
    // Only a first build brings the written row into view; a later refresh leaves the scroll
    // position alone.
    if (built)
        apply(std::move(*built), writingId, true);
    else
        show(writingId, !_built);
    if (marksAfter)
        detachLogged(readSyncMarks(generation), QStringLiteral("ContentsChapterModel.readSyncMarks"));
    if (!_pendingCallbacks.isEmpty()) {
        // Taken out of the member before they run, so a callback that registers another one leaves
        // it for the next rebuild. The timer has the model as its context, so nothing runs if the
        // model is destroyed first.
        QList<std::function<void()>> callbacks = std::move(_pendingCallbacks);
        _pendingCallbacks.clear();
        // After the rows have been laid out and painted.
        QTimer::singleShot(0, this, [callbacks] {
            for (const auto &callback : callbacks)
                callback();
        });
    }
    co_return;
}

QCoro::Task<> ContentsChapterModel::readSyncMarks(std::int64_t generation)
{
    QPointer<ContentsChapterModel> self(this);
    QHash<std::int64_t, ChapterSyncState> states;
    // A catch block cannot contain co_await, so the failure is carried out as text and dealt with
    // below.
    QString failure;
    try {
        auto reading = chapterManager().readUnsyncedStates(_bookId);
        QHash<std::int64_t, ChapterSyncState> read = co_await std::move(reading);
        states = std::move(read);
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A newer read brings its rows with their marks.
    if (!self || _disposed || generation != _generation)
        co_return;
    if (!failure.isEmpty()) {
        // Rows must not stay without a mark: they are read once more, with their marks.
        CommonLog::logError(QStringLiteral("目录同步状态读取失败: book %1, the rows are read again: %2")
                                .arg(_bookId)
                                .arg(failure));
        // _built is true by now, so this refresh reads the marks along with the rows and does not
        // start readSyncMarks again.
        auto again = refresh();
        co_await std::move(again);
        co_return;
    }
    // The displayed rows share these chapter objects, so they get their marks without a rebuild,
    // and so do the chapters of closed volumes. A chapter missing from the answer gets the default
    // state.
    for (const auto &chapter : std::as_const(_readChapters)) {
        const ChapterSyncState state = states.value(chapter->id);
        chapter->change = state.change;
        chapter->conflict = state.conflict;
        chapter->syncKnown = true;
    }
    emit syncMarksChanged();
}

// The displayed rows are passed as the previous ones, so volumes opened or closed by hand stay
// that way.
void ContentsChapterModel::show(std::int64_t writingId, bool place)
{
    apply(
        build(_readVolumes, _readChapters, _contents, writingId, _expandWriting, _reverse), writingId, place);
}

void ContentsChapterModel::apply(Built built, std::int64_t writingId, bool place)
{
    // The request is dropped only once a volume was really opened for it.
    if (built.expandWritingUsed)
        _expandWriting = false;
    // All state is set before the first signal, so a slot finds rows, index and word total of the
    // same build. The scroll request comes last, when the view has already been told of the new
    // rows.
    _built = true;
    _writingId = writingId;
    _writingIndex = built.writingIndex;
    _contents = std::move(built.rows);
    _bookWords = built.words;
    emit contentsChanged();
    emit bookWordsChanged(_bookWords);
    // build() sets the index to 0 when no shown row is marked, so a placed build then asks for the
    // first row.
    if (place && _writingIndex)
        emit scrollRequested(*_writingIndex, false);
}

void ContentsChapterModel::writingChosen()
{
    // Before the first build nothing is lost by returning: refresh() asks the getter again after
    // its read and finds the choice there.
    if (!_built || _disposed)
        return;
    const std::int64_t writingId = _writingIdGetter ? _writingIdGetter() : 0;
    if (writingId != _writingId)
        show(writingId, true);
}

void ContentsChapterModel::ready()
{
    if (_disposed)
        return;
    if (!_monitor) {
        QPointer<ContentsChapterModel> self(this);
        // The monitor holds a reference to the visibility notifier, so the notifier has to outlive
        // it; dispose() and the order of the members see to that. The callback goes through a
        // guarded pointer and does nothing once the model is gone.
        _monitor = std::make_unique<DocStatusMonitor>(
            *_pageVisible,
            [self] {
                if (self)
                    detachLogged(self->refresh(), QStringLiteral("ContentsChapterModel.refresh"));
            },
            watchedTypes(), std::nullopt, throttleDelay, *_scheduler);
        // The first read starts now, not a turn of the event loop later: the page is still being
        // built meanwhile. The watch is already on, so a change made during the read is not lost.
        detachLogged(refresh(), QStringLiteral("ContentsChapterModel.refresh"));
        return;
    }
    _monitor->shot();
}

void ContentsChapterModel::dispose()
{
    // Set first, so a read still under way drops its rows when it returns. The destructor calls
    // this method too, so it has to stand a second call.
    _disposed = true;
    if (_monitor) {
        _monitor->dispose();
        _monitor.reset();
    }
    if (_pageVisible)
        _pageVisible->dispose();
}

void ContentsChapterModel::addContentsUpdateCallback(std::function<void()> callback)
{
    _pendingCallbacks.append(std::move(callback));
}

void ContentsChapterModel::scrollToTarget(int index)
{
    if (!_built)
        return;
    emit scrollRequested(index, true);
}

void ContentsChapterModel::scrollToFoot()
{
    if (_contents.isEmpty())
        return;
    emit scrollRequested(_reverse ? 0 : int(_contents.size()) - 1, true);
}

void ContentsChapterModel::writingShown()
{
    if (!_built || _disposed)
        return;
    const std::int64_t writingId = _writingIdGetter ? _writingIdGetter() : 0;
    if (writingId == _writingId)
        return;
    _writingId = writingId;
    // Chapters of closed volumes too, so that opening one later shows the right mark.
    for (const auto &chapter : std::as_const(_readChapters))
        chapter->opened = writingId != 0 && chapter->id == writingId;
    // Searched again instead of taken from the chapter, which may sit in a closed volume and have
    // no row; the index is then 0. No scroll is requested, so the view stays where it is.
    _writingIndex = lastOpenedRow(_contents);
    emit contentsChanged();
}

void ContentsChapterModel::swapWritingChapter(int index, const ContentsChapterWithSyncVo &row)
{
    // The index is taken as given and has to be the row's place in the displayed list. With
    // _writingId set as well, a later writingShown() for the same chapter returns early.
    _writingIndex = index;
    _writingId = row.id;
    for (const ContentsVoPtr &each : std::as_const(_contents)) {
        if (auto *chapter = dynamic_cast<ContentsChapterVo *>(each.get()))
            chapter->opened = chapter->id == row.id;
    }
    emit contentsChanged();
}

void ContentsChapterModel::toggleVolume(int index)
{
    if (index < 0 || index >= _contents.size())
        return;
    // Chapter and add rows fail this cast, so a call on one of them changes nothing.
    auto *volume = dynamic_cast<ContentsVolumeSortVo *>(_contents.at(index).get());
    if (!volume)
        return;
    volume->expanded = !volume->expanded;
    // A volume at row 3 with two chapters and an add row gains rows 4 to 6 when opened and loses
    // the same rows when closed. This relies on an open volume's list standing directly below it;
    // the bound on the removal keeps it inside the list.
    if (!volume->chapters.isEmpty()) {
        if (volume->expanded) {
            for (int i = 0; i < volume->chapters.size(); ++i)
                _contents.insert(index + 1 + i, volume->chapters.at(i));
        } else {
            _contents.remove(
                index + 1, std::min<qsizetype>(volume->chapters.size(), _contents.size() - index - 1));
        }
    }
    // The rows below have moved, and the written one may have appeared or vanished, so its index
    // is looked up again.
    _writingIndex = lastOpenedRow(_contents);
    emit contentsChanged();
}

bool ContentsChapterModel::moveRow(int from, int to)
{
    // The displayed list itself is handed over to be changed; only an accepted step is announced.
    if (!contents_drop::apply(_contents, from, to))
        return false;
    if (_writingIndex == from)
        _writingIndex = to;
    emit contentsChanged();
    return true;
}

QList<ContentsVoPtr> ContentsChapterModel::realContents() const
{
    if (!_reverse)
        return _contents;
    QList<ContentsVoPtr> rows;
    rows.reserve(_contents.size());
    for (auto it = _contents.crbegin(); it != _contents.crend(); ++it) {
        if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(it->get())) {
            QList<ContentsVoPtr> chapters(volume->chapters.crbegin(), volume->chapters.crend());
            // The volume is copied so that the displayed row keeps its own order: 2, 1, add on
            // screen becomes add, 1, 2 in the copy.
            rows.append(volume->copyWith(std::move(chapters)));
        } else {
            rows.append(*it);
        }
    }
    return rows;
}

QString ContentsChapterModel::bookStatistics() const
{
    std::int64_t volumes = 0;
    std::int64_t chapters = 0;
    std::int64_t words = 0;
    for (const ContentsVoPtr &row : _contents) {
        if (auto *volume = dynamic_cast<ContentsVolumeVo *>(row.get())) {
            ++volumes;
            // One entry of a built volume's list is its add row, so three entries count as two
            // chapters. The lower bound keeps an empty list from counting as -1.
            chapters += std::max<qsizetype>(volume->chapters.size() - 1, 0);
            words += volume->words;
        } else if (auto *chapter = dynamic_cast<ContentsChapterSortVo *>(row.get());
                   chapter && !chapter->parent) {
            // Only chapters without a parent get here. The others were counted through their
            // volume's list, which gives the same total whether the volume is open or closed.
            ++chapters;
            words += chapter->wordCount;
        }
    }
    return QStringLiteral("%1卷，%2章\n全书 %3字").arg(volumes).arg(chapters).arg(Writes::humanWords(words));
}
