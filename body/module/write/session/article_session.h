#pragma once

#include "module/editor/edit_session.h"
#include "module/editor/input_area_core.h"
#include "module/sync/document/document_client.h"
#include "module/sync/manager/unwatch.h"
#include "module/write/session/indicate_status.h"
#include "module/write/store_unit.h"
#include "module/write/writer_store.h"
#include "tool/app/completer.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class WriterModel;

// The values of one save; a value is none when it did not change.
struct ArticleSave
{
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<std::int64_t> words;
    std::optional<std::int64_t> cursor;
    // A chapter's history versions held since earlier saves are written and stored with this save.
    bool history = false;
    // The values come from a flush (save key, closing, waiting for the save).
    bool force = false;

    static ArticleSave of(const ArticleUpdate &update);
    // Carries one of the author's values (title, text, words or caret), not only a flag.
    bool hasValues() const { return title || content || words || cursor; }
    // A newer save queued behind the same running save: each value it carries replaces the queued
    // one, a value it lacks keeps the queued one, and the flush flags add up.
    void merge(const ArticleSave &newer);
};

// The texts that name the kind of article (chapter or outline) in what the session says.
struct ArticleTexts
{
    // The title stored for an article saved without one.
    QString untitled;
    // The article or its sync record is gone.
    QString missing;
    // The record cannot take other devices' content.
    QString cannotSync;
    // A draft file could not be written; the error follows.
    QString draftFailure;
    // The log line of a failed save; the error follows.
    QString saveLog;
};

// A stored chapter or outline open in the editor: its last stored values and sync record, the save
// indicator, the word counters bound to the page while the session is shown, one save at a time
// with the newest values queued, the reload when another device changed it, and the watch of its
// sync document. Sessions are made with new, as children of their open book; an unbound
// session deletes itself once its saves have ended.
class ArticleSession : public EditSession
{
    Q_OBJECT

public:
    explicit ArticleSession(WriterModel *model);
    ~ArticleSession() override;

    WriterModel *model() const { return _model; }
    int editId() const override { return int(articleId()); }
    // The stored article's id; 0 or less for a chapter its first save has not created.
    virtual std::int64_t articleId() const = 0;
    virtual std::int64_t bookId() const = 0;

    // The last stored values.
    const QString &title() const { return _title; }
    const QString &content() const { return _content; }
    std::int64_t wordCount() const { return _wordCount; }
    std::int64_t createdAt() const { return _createdAt; }
    std::int64_t updatedAt() const { return _updatedAt; }

    IndicateStatus indicateStatus() const { return _indicateStatus; }
    // Sets the status and, while the session is shown, the page's indicator.
    void updateIndicateStatus(IndicateStatus status);

    // Words of the text in the editor, and the book's total without them.
    std::int64_t editWords() const { return _editWords; }
    std::int64_t otherWords() const { return _otherWords; }
    // Binds the stored count of the article loaded (or created); the editor counts it again.
    void bindEditWords(std::int64_t words);
    // The book total moved by `delta` on another way than this session's typing.
    void addOtherWords(std::int64_t delta) { _otherWords += delta; }
    // The book's first stored total, which holds this article's stored count.
    void rebaseOtherWords(std::int64_t storedTotal) { _otherWords = storedTotal - _storedWords; }

    // The sync record the session saves against; none for a chapter its first save has not created.
    const std::optional<DocumentClient> &documentClient() const { return _documentClient; }
    // Upload progress passes this session by (a chapter in conflict).
    virtual bool skipsUploadProgress() const { return false; }
    // Reads the article again (with `injectDoc` as its record when given) and loads it into the
    // input area; text typed since the last save is replaced and offered to the author. An article
    // that is gone unbinds the session.
    QCoro::Task<void> reload(std::optional<DocumentClient> injectDoc = std::nullopt);

    bool isBound() const { return _bound; }
    bool isShown() const { return _shown; }
    // The session's input area, or none (a floating card, or not shown yet).
    InputAreaCore *inputOpt() const;
    // Completes when the save running at the call, the one queued behind it and the follow-up work
    // of the saves (a chapter's history versions) have ended.
    QCoro::Task<void> waitSaves();
    bool isSaving() const { return _saving.has_value(); }
    // How long values deferred by a save (a chapter's history version) wait: for a pause in the
    // saves, and at most while the saves go on.
    static constexpr std::chrono::milliseconds deferIdle {2000};
    static constexpr std::chrono::milliseconds deferCarry {30000};

    // Upload progress of the sync engine, told by the open book.
    void onUploadStart();
    void onSyncFail();
    // The record's sync state changed (same change counter): upload done, or a new change pending.
    void applySyncChange(const DocumentClient &record);

    // Editor callbacks.
    // The stored title, text and words.
    InitData makeInitData() override;
    void onShowInputArea() override;
    void onHideInputArea() override;
    void onEditWordsChange(int words) override;
    void onTitleChanging(const QString &title, bool changed) override;
    void chapterChanging() override;
    // Copies the text to the draft file; the file follows the title.
    void onArticleChange(const QString &title, const QString &content) override;
    QCoro::Task<void> onArticleUpdate(ArticleUpdate update) override;
    void onUnBind() override;

signals:
    void indicateStatusChanged(IndicateStatus status);

protected:
    // One save: store what changed; failures propagate.
    virtual QCoro::Task<void> saveTask(ArticleSave save) = 0;
    virtual const ArticleTexts &texts() const = 0;
    // Reads the stored article and takes it with `record`: false when it is gone; raises
    // "书籍ID不匹配" when it belongs to another book.
    virtual bool readStored(const DocumentClient &record) = 0;
    // The article's draft file under `title` (the file follows a new title); none while the draft
    // store is off.
    virtual std::shared_ptr<const StoreUnit> draftUnit(const QString &title) = 0;

    // The values every article has, from a detail read with its record; raises "书籍ID不匹配" (and
    // takes nothing) when the detail belongs to another book.
    template<typename Detail> void takeArticle(const Detail &detail, const DocumentClient &record)
    {
        if (detail.bookId != bookId())
            throw AppException(QStringLiteral("书籍ID不匹配"));
        _documentClient = record;
        _title = detail.title;
        _content = detail.content;
        _wordCount = detail.wordCount;
        _createdAt = detail.createdAt;
        _updatedAt = detail.updatedAt;
        bindEditWords(_wordCount);
    }
    // Drops the values equal to the stored ones.
    void dropUnchanged(ArticleSave &save) const;
    // The values of a save that stored them at `now` (as `record`) are the stored ones.
    void takeSaved(const DocumentClient &record, const ArticleSave &save, std::int64_t now);
    // The article its first save created at `now`.
    void takeCreated(const DocumentClient &record, const QString &title, const QString &content,
        std::int64_t words, std::int64_t now);
    // The article as the input area holds it, for the information dialogs: the title trimmed (the
    // untitled one when empty), the source text and the editor's count; raises "无编辑区域" without
    // an input area.
    template<typename Info> Info editedInfo() const
    {
        InputAreaCore *input = inputOpt();
        if (!input)
            throw AppException(QStringLiteral("无编辑区域"));
        Info info;
        info.id = articleId();
        info.bookId = bookId();
        info.title = input->getTitle().trimmed();
        if (info.title.isEmpty())
            info.title = texts().untitled;
        info.content = input->getSourceContent();
        info.wordCount = input->contentWords();
        info.createdAt = _createdAt;
        info.updatedAt = _updatedAt;
        return info;
    }

    // Lets the book's element-name assistant clean the session's text when the names change.
    void listenElementNames();
    // The stored caret; -1 when the article keeps none.
    virtual std::int64_t storedCursor() const { return -1; }
    // The caret moved with the text the element names cleaned.
    virtual void takeCleanedCursor(std::int64_t) { }

    // Starts the watch of the session's document (once the record is known).
    void startWatch();
    void stopWatch();
    // The record given to a load: a record that cannot take other devices' content asks the author,
    // and its sync state sets the indicator.
    void checkRecord(const DocumentClient &record);
    // The draft file of the article while the draft store is on; a store that cannot be made is
    // logged and left off.
    template<typename Store, typename... Args> static std::optional<Store> makeStore(const Args &...args)
    {
        if (!isEnableStore())
            return std::nullopt;
        try {
            return Store(args...);
        } catch (const AppException &error) {
            CommonLog::logError(QStringLiteral("书籍存稿:") + error.message());
            return std::nullopt;
        }
    }
    // Runs `job` after the follow-ups queued before it, one at a time, without holding up the saves
    // that come meanwhile. The session outlives its follow-ups; a failure is logged after `logPrefix`.
    void queueFollowUp(std::function<QCoro::Task<void>()> job, QString logPrefix);
    // The draft unit of `store` under `title`, which `store` follows; none while the store is off.
    template<typename Store>
    static std::shared_ptr<const StoreUnit> followTitle(std::optional<Store> &store, const QString &title)
    {
        if (!store)
            return nullptr;
        if (title != store->title())
            store = store->copyWith(title);
        return std::make_shared<Store>(*store);
    }

    // Runs the save now, or queues it behind the running one (merged with the queued values).
    QCoro::Task<void> saveArticle(ArticleSave save);

    // Values stored later, so that no keystroke's save waits on them: as a save of their own once no
    // save was asked for `deferIdle` or once they have waited `deferCarry`, and before the session is
    // waited for or goes. A newer deferral merges over the older one; a failure of their save is
    // logged after `logPrefix`.
    void deferSave(ArticleSave save, QString logPrefix);

private:
    // The record to load with: the one given, else the stored one (none when it is gone).
    static QCoro::Task<std::optional<DocumentClient>> recordOf(
        std::int64_t id, std::optional<DocumentClient> injectDoc);
    QCoro::Task<void> runSaves(ArticleSave save);
    void onSaveFailed(const std::exception_ptr &failure, const ArticleSave &save);
    void onDocumentChange(const DocumentClient &record, bool local);
    // reload, after a change that another device made when `elsewhere`.
    QCoro::Task<void> reloadAfter(std::optional<DocumentClient> injectDoc, bool elsewhere);
    QCoro::Task<void> reloadLogged(std::optional<DocumentClient> injectDoc, QString unsaved);
    // The article is gone (on another device when `elsewhere`): the session is unbound, and the
    // author keeps what the editor holds that was not saved. Only another device's deletion is told
    // as news; the author's own closes the article as asked.
    void articleVanished(const QString &title, bool elsewhere);
    // What the input area holds beyond the stored text; empty when nothing.
    QString unsavedText() const;
    // A reload replaced text that was not saved: the author is offered to copy it.
    void offerUnsaved(const QString &unsaved);
    void releaseWhenIdle();
    QCoro::Task<void> runFollowUps();
    // Hands the deferred values to a save now, without waiting for it.
    void storeDeferred();
    // The save of the deferred values (failures logged); nothing to wait for when there are none.
    QCoro::Task<void> storingDeferred();
    void restartDeferIdle();
    std::optional<ArticleSave> takeDeferred();
    // The book's element names changed: element links in the text become plain names.
    void makingContent();

    WriterModel *_model;
    std::optional<DocumentClient> _documentClient;
    QString _title;
    QString _content;
    std::int64_t _wordCount = 0;
    std::int64_t _createdAt = 0;
    std::int64_t _updatedAt = 0;
    IndicateStatus _indicateStatus = IndicateStatus::synced;
    std::int64_t _editWords = 0;
    std::int64_t _otherWords = 0;
    std::int64_t _storedWords = 0;
    bool _bound = true;
    bool _shown = false;
    std::optional<Unwatch> _unwatch;
    std::optional<quint64> _elementListener;
    quint64 _syncedTimer = 0;
    // The save that runs, the save queued behind it and the values it will send.
    std::optional<Completer<std::exception_ptr>> _saving;
    std::optional<Completer<std::exception_ptr>> _waiting;
    std::optional<ArticleSave> _queued;
    struct FollowUp
    {
        std::function<QCoro::Task<void>()> job;
        QString logPrefix;
    };
    QList<FollowUp> _followUps;
    // Set while follow-ups run; completes when the last has ended.
    std::optional<Completer<bool>> _followUpsRunning;
    std::optional<ArticleSave> _deferred;
    QString _deferredLogPrefix;
    quint64 _deferIdleTimer = 0;
    quint64 _deferCarryTimer = 0;
};
