#pragma once

#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/outline_manager.h"
#include "module/sync/manager/unwatch.h"
#include "module/write/session/indicate_status.h"
#include "module/write/write_param.h"
#include "tool/app/completer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppClock;
class ArticleSession;
class BookAssistant;
class InteractEditing;
class Scheduler;
class SessionEditor;
class SimpleCloudSyncEvent;

// The status notices of one chapter's document from the moment this is made until it goes: a read
// started after it misses no change written after its snapshot, though the session watches the
// document only once the read has come.
class ChapterNotices
{
public:
    explicit ChapterNotices(std::int64_t id);
    ~ChapterNotices();
    ChapterNotices(const ChapterNotices &) = delete;
    ChapterNotices &operator=(const ChapterNotices &) = delete;

    // A notice came of a change newer than the record read (none: of any change), or the documents
    // were reset.
    bool newerThan(const std::optional<DocumentClient> &record) const;

private:
    struct Noted
    {
        std::optional<std::int64_t> newest;
        bool reset = false;
    };
    std::shared_ptr<Noted> _noted;
    Unwatch _unwatch;
};

// A read of the chapter a session opens, with the notices of its document since the read began.
struct ChapterReadAhead
{
    ChapterOpening opening;
    std::exception_ptr failure;
    std::shared_ptr<ChapterNotices> notices;
};

// The open book of one writing page: its book-level values (word total, quick-input phrases, fee),
// the save indicator and chapter word count of the session shown, the opening of chapters and
// outlines as editing sessions, and the upload progress handed to every open session. The editor
// holds the sessions; the model makes them and binds them, and drops each once it is unbound and
// its saves have ended.
class WriterModel : public QObject
{
    Q_OBJECT

public:
    // A confirmation that cannot be dismissed by clicking outside: true for the confirm button.
    using Confirm
        = std::function<QCoro::Task<bool>(QString title, QString text, QString cancel, QString confirm)>;
    using Prompt = std::function<void(QString title, QString text)>;

    // The text of a failure as the author is shown it.
    static QString errorText(const std::exception_ptr &failure);

    // The clock and scheduler are the program's when none are given.
    WriterModel(WriteChapterParam param, SessionEditor *editor, const AppClock *clock = nullptr,
        Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~WriterModel() override;

    const WriteChapterParam &param() const { return _param; }
    SessionEditor *editor() const { return _editor; }
    const AppClock *clock() const { return _clock; }
    Scheduler &scheduler() const { return *_scheduler; }
    // The element-name assistant of the book (shared by every open book of the same id).
    BookAssistant &assistant() const { return *_assistant; }
    std::int64_t nowMs() const;
    ChapterManager &chapters() { return _chapters; }
    OutlineManager &outlines() { return _outlines; }
    BookManager &books() { return _books; }
    // The editor listener that reads typed text aloud; made on first use.
    InteractEditing &interactEditing();

    // Listens to upload progress and opens the page's chapter (for a request without one, chosen off
    // the UI thread first: chapterChosen) without waiting; once, and not after dispose. The page calls
    // it as soon as its editor exists, so the text loads while the rest of the page is built.
    void start();
    // Starts reading the chapter of a request that names one, before the page builds its editor:
    // the row comes back while the page is built. The session that binds that chapter first takes
    // the read instead of starting its own.
    void readAhead();
    // The read readAhead() started for the chapter; handed out once, and dropped once the first open
    // has ended (whatever its outcome) or the page goes.
    std::optional<Completer<ChapterReadAhead>> takeReadAhead(std::int64_t chapterId);
    // Reads the chapter as a session opens it, noting its document's notices from before the read
    // begins; a failure is carried in the result.
    static QCoro::Task<ChapterReadAhead> readChapter(std::int64_t id);
    // The page is ready: starts (when that has not happened) and completes when the book's values
    // are loaded.
    QCoro::Task<void> ready();
    // Loads the quick inputs, fee and word total; a missing or trashed book emits bookGone.
    QCoro::Task<void> initBook(std::int64_t bookId);
    // Shows the chapter, opening a session when none is open; a failure is logged and shown as a
    // failure toast, and the result is false.
    QCoro::Task<bool> openChapter(WriteChapterParam param);
    QCoro::Task<bool> openOutline(WriteOutlineParam param);
    // The author started making a chapter that will open when made: a chapter choice still being
    // read waits for it, and is dropped once that chapter is open.
    void authorCreatingChapter();
    // The author's chapter was made and opened, or failed: with nothing open or opening after the
    // last such creation, the page's waiting choice opens.
    void authorCreatingEnded();
    // The current tab's session, or none.
    ArticleSession *sessionOpt() const;
    // Every open session: tabs, then floating cards.
    QList<ArticleSession *> sessions() const;
    // Hands what the editor holds of every open session to its save now (not at the end of the
    // typing window) and completes once those saves have ended: nothing typed is lost when the
    // program closes right after a keystroke.
    QCoro::Task<void> saveAll();
    // The article being opened, else the current session's, else the page's chapter id (negative
    // while a page opened without one has not chosen it yet).
    std::int64_t editId() const;
    // Reloads every open session from storage.
    void reloadArticle();
    // Unbinds a session whose article vanished.
    void onArticleNotFound(ArticleSession *session);
    // The page goes away: listeners and the book watch end. The editor unbinds the sessions.
    void dispose();
    // The owner lets go of the open book as the page closes: it is disposed, and deletes itself once
    // every session is unbound and its saves have ended, so that what the editor hands over as it
    // goes is stored. Closing the window waits for that.
    static void release(std::unique_ptr<WriterModel> model);

    // The book total as the page shows it; a new total moves every session's base with it. The
    // first total (the book's figures or the contents, whichever comes first) is a sum of stored
    // counts: each open article's live count takes the place of its stored one.
    std::int64_t bookWords() const { return _bookWords; }
    bool bookWordsKnown() const { return _lastTotal.has_value(); }
    void onBookWordsChange(std::int64_t total);
    // Words of the session shown in the input area.
    std::int64_t editWords() const { return _editWords; }
    void setEditWords(std::int64_t words);
    // The shown session's typing moved the total (nothing until a first total is known) and, when
    // given, the shown session's words: both are taken before either is told, so that a listener of
    // one reads the other's new value too.
    void setWords(std::int64_t total, std::optional<std::int64_t> editWords);
    // The indicator of the session shown; none hides it.
    std::optional<IndicateStatus> indicator() const { return _indicator; }
    void setIndicator(std::optional<IndicateStatus> status);

    const QStringList &quickInputs() const { return _quickInputs; }
    void changeQuickInputs(QStringList phrases);
    // Appends a phrase at once and stores the list; a failure to store becomes a failure toast.
    QCoro::Task<void> createQuickInput(QString phrase);
    // Hundredths of a yuan per thousand characters; 0 = unset.
    std::int64_t fee() const { return _fee; }

    // Dialogs, the program's life cycle's unless replaced.
    Confirm confirm;
    Prompt prompt;
    // Export of a chapter or outline from the cannot-sync dialog; none exports nothing.
    std::function<void(ArticleSession *session)> exportArticle;
    // The writing tools are about to create a chapter (the page brings it into view); none does nothing.
    std::function<void()> onCreateChapter;

    // "内容保存失败": offers to copy the text that could not be saved.
    QCoro::Task<void> showSaveError(QString reason, QString text);
    // The record's status says it cannot take content from other devices: the author either
    // acknowledges it (the flag is cleared) or exports the article (the flag stays).
    QCoro::Task<void> showCannotSync(ArticleSession *session, std::int64_t recordId, QString text);

signals:
    // A page opened without a chapter has chosen it, or the author's chapter took its place
    // (editId() answers it from now on); a book without chapters keeps the new chapter.
    void chapterChosen();
    // An open put its chapter in the editor (editId() answers it from now on).
    void chapterShown();
    // The book cannot be read or was trashed: the page closes.
    void bookGone();
    void quickInputsChanged();
    // A chapter session's first save is about to create its chapter.
    void chapterCreating();
    // The page shows something new (a session opened, book values changed).
    void pageChanged();
    void indicatorChanged(std::optional<IndicateStatus> status);
    void editWordsChanged(std::int64_t words);
    void bookWordsChanged(std::int64_t words);

private:
    template<typename Session, typename Param>
    QCoro::Task<bool> open(Param param, std::int64_t id, QString logPrefix);
    // Chooses the chapter of a page opened without one (ChapterManager::readWritingChapter) and opens
    // it; a failing read is logged and shown as a failure toast. The choice is dropped when a chapter
    // was opened or is opening meanwhile; while the author makes one, it waits for that.
    QCoro::Task<void> chooseChapter();
    // Opens the page's choice (a chapter id 0: the page's own request).
    QCoro::Task<void> openChosen(WritingChapter chosen);
    void onBookChange(const DocumentClient &record);
    void onUploadStart(int kind);
    void onSyncFail();
    // Released and without sessions: the book goes.
    void deleteWhenDrained();

    WriteChapterParam _param;
    SessionEditor *_editor;
    const AppClock *_clock;
    Scheduler *_scheduler;
    std::shared_ptr<BookAssistant> _assistant;
    ChapterManager _chapters;
    OutlineManager _outlines;
    BookManager _books;
    std::int64_t _bookWords = 0;
    // The last stored sum given to onBookWordsChange.
    std::optional<std::int64_t> _lastTotal;
    std::int64_t _editWords = 0;
    std::optional<std::int64_t> _openingId;
    // Completes when the open asked for last has ended.
    Completer<bool> _openTail;
    // New chapters the author asked for that have not ended yet.
    int _authorCreating = 0;
    // The page's choice, come back while the author made a chapter.
    std::optional<WritingChapter> _keptChoice;
    std::int64_t _readAheadId = 0;
    std::optional<Completer<ChapterReadAhead>> _readAhead;
    std::optional<IndicateStatus> _indicator;
    QStringList _quickInputs;
    std::int64_t _fee = 0;
    std::optional<Unwatch> _bookUnwatch;
    std::shared_ptr<SimpleCloudSyncEvent> _documentListener;
    std::shared_ptr<InteractEditing> _interactEditing;
    bool _started = false;
    bool _disposed = false;
    // Set once released; completes when the last session has gone.
    std::optional<Completer<bool>> _drained;
};
