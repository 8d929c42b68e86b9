#pragma once

#include "model/contents/contents_chapter_model.h"
#include "page/base_view_model.h"
#include "tool/app/completer.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Scheduler;

// The contents tree of the writing page: creates, renames and deletes chapters and volumes, switches
// the chapter being written, keeps the order and count switches and saves a dragged order. Every
// change goes to the store through the managers; the list follows from the document watch.
class ChapterContentsViewVm : public ModelViewModel<ContentsChapterModel>
{
    Q_OBJECT

public:
    // Opens a chapter in the editor (the writing page's chapter actions).
    using OpenChapter = std::function<QCoro::Task<>(std::int64_t volumeId, std::int64_t chapterId)>;
    // Asks the author a yes/no question; false when dismissed.
    using Confirm = std::function<QCoro::Task<bool>(QString title, QString content)>;

    static QString reverseKey(std::int64_t bookId);
    static inline const QString showWordsKey = QStringLiteral("ContentsShowWords");

    ChapterContentsViewVm(std::int64_t bookId, ContentsChapterModel::WritingIdGetter writingId = {},
        Scheduler *scheduler = nullptr, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    // Starts the contents model (its watch and first read) as the view is built.
    void initState() override;
    void refresh() override;
    void dispose() override;

    std::int64_t bookId() const { return _bookId; }
    ContentsChapterModel *contents() const { return model(); }

    void setOpenChapter(OpenChapter open) { _openChapter = std::move(open); }
    // Opens a chapter the author has just made here, ready to be named (the plain open without one).
    void setOpenNewChapter(OpenChapter open) { _openNewChapter = std::move(open); }
    // The volume of the chapter open in the editor's current tab (0: none, an outline, the top level).
    void setCurrentVolume(std::function<std::int64_t()> currentVolume)
    {
        _currentVolume = std::move(currentVolume);
    }
    // Without one, the program's confirmation dialog asks (and no answer means no).
    void setConfirm(Confirm confirm) { _confirm = std::move(confirm); }

    // A new empty chapter at the end of the volume (0: the book's top level) or right after the
    // anchor, then opened. Calls run one after another; after dispose they do nothing.
    QCoro::Task<> createChapter(
        std::int64_t volumeId, std::optional<std::int64_t> anchorChapterId = std::nullopt);
    // The header's "新建章": a chapter at the end of the current tab's volume.
    QCoro::Task<> createChapterHere();
    // The new volume is listed at the end; the list scrolls there after the next rebuild.
    QCoro::Task<bool> createVolume(QString name);
    QCoro::Task<bool> renameVolume(std::int64_t volumeId, QString name);
    QCoro::Task<bool> renameChapter(std::int64_t chapterId, QString title);
    // Ask, then move to the trash behind the waiting indicator; answers whether it was trashed.
    QCoro::Task<bool> deleteVolume(std::int64_t volumeId);
    QCoro::Task<bool> deleteChapter(std::int64_t chapterId);
    // A tap on the chapter row at the index: opens the chapter unless it is the one being written.
    QCoro::Task<> switchChapter(int index);
    // The writing page is about to open a chapter: expand its volume and bring it into view.
    void wantDisplayWriting();

    bool showWords() const { return _showWords; }
    void toggleShowWords();
    void toggleReverse();

    // One step of a drag, and the save when the drag ends.
    bool moveRow(int from, int to);
    QCoro::Task<bool> saveContentsSort();

    // The rows on screen as the list last reported them.
    void onObserveItem(int first, int last);
    QString bookStatistics() const { return model()->bookStatistics(); }

signals:
    // A chapter asked for (before it is made and opened).
    void chapterCreating();
    void chapterCreated(std::int64_t chapterId);
    // The chapter asked for is made and opened, or making or opening it failed (its toast shown).
    void chapterCreatingEnded();

private:
    // Runs the job (behind the waiting indicator when `busy`); a failure becomes a failure toast.
    // Nothing of the view model is touched once it is gone (the panel closed meanwhile).
    static QCoro::Task<bool> guarded(
        QPointer<ChapterContentsViewVm> self, std::function<QCoro::Task<>()> job, bool busy);
    QCoro::Task<bool> ask(QString title, QString content);
    QCoro::Task<> createChapterNow(std::int64_t volumeId, std::optional<std::int64_t> anchorChapterId);

    std::int64_t _bookId;
    ContentsChapterModel::WritingIdGetter _writingId;
    Scheduler *_scheduler;
    OpenChapter _openChapter;
    OpenChapter _openNewChapter;
    std::function<std::int64_t()> _currentVolume;
    Confirm _confirm;
    bool _showWords;
    bool _disposed = false;
    // The end of the queue of chapter creations.
    Completer<bool> _creationTail;
    int _firstVisible = -1;
    int _lastVisible = -1;
};
