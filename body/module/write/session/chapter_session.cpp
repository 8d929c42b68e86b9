#include "module/write/session/chapter_session.h"

#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "module/editor/input_area_core.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <utility>

ChapterSession::ChapterSession(WriterModel *model, WriteChapterParam param)
    : ArticleSession(model)
    , _param(param)
{ }

const ArticleTexts &ChapterSession::texts() const
{
    static const ArticleTexts chapter {
        QStringLiteral("未命名章节"),
        QStringLiteral("章节不存在"),
        QStringLiteral("当前章节无法云同步下载来自其它端的内容，请务必备份当前章节内容，再前往其它端的该章"
                       "节详细信息界面最底部，找到"
                       "\"内容无法同步？\"了解详情。"),
        QStringLiteral("章节存稿失败，原因："),
        QStringLiteral("章节编辑:"),
    };
    return chapter;
}

bool ChapterSession::skipsUploadProgress() const
{
    return documentClient() && documentClient()->conflict != 0;
}

QCoro::Task<void> ChapterSession::onBinding()
{
    QPointer<ChapterSession> self(this);
    bool missed = false;
    if (_param.chapterId > 0) {
        // The row and its document's record in one read off the UI thread (the page may have started
        // it before building the editor).
        std::optional<ChapterReadAhead> read;
        if (std::optional<Completer<ChapterReadAhead>> ahead = model()->takeReadAhead(_param.chapterId)) {
            const ChapterReadAhead taken = co_await *ahead;
            if (!self)
                co_return;
            // A failed read ahead only lost its head start: the chapter is read here.
            if (taken.failure)
                CommonLog::logError(
                    QStringLiteral("章节预读失败，重新读取:") + WriterModel::errorText(taken.failure));
            else
                read = taken;
        }
        // A read that missed a change (a save written after its snapshot, heard before this session
        // watches the document) or read the account before a switch is read again.
        bool stale = false;
        for (int attempt = 0;; ++attempt) {
            if (!read) {
                auto reading = WriterModel::readChapter(_param.chapterId);
                ChapterReadAhead fresh = co_await std::move(reading);
                if (!self)
                    co_return;
                read = std::move(fresh);
            }
            if (read->failure)
                std::rethrow_exception(read->failure);
            stale = read->opening.uid != WriterDatabaseUi::db().uid()
                || read->notices->newerThan(read->opening.record);
            if (!stale || attempt == 2)
                break;
            CommonLog::logInfo(QStringLiteral("章节编辑: chapter %1 changed while it was read, read again")
                                   .arg(_param.chapterId));
            read.reset();
        }
        const std::optional<ChapterDetailVo> &detail = read->opening.detail;
        const std::optional<DocumentClient> &record = read->opening.record;
        if (!detail || !record)
            throw AppException(texts().missing);
        takeDetail(*detail, *record);
        checkRecord(*record);
        // Still changing after the last read: the watch below hears what comes next, and this loads
        // what came.
        missed = stale;
    } else {
        // A new chapter: empty, the caret at its start.
        _inputCursor = 0;
        bindEditWords(0);
    }
    startWatch();
    listenElementNames();
    if (missed)
        detachLogged(reload(), QStringLiteral("ChapterSession.reload"));
}

bool ChapterSession::readStored(const DocumentClient &record)
{
    const std::optional<ChapterDetailVo> detail = model()->chapters().getChapterDetail(_param.chapterId);
    if (detail)
        takeDetail(*detail, record);
    return detail.has_value();
}

void ChapterSession::takeDetail(const ChapterDetailVo &detail, const DocumentClient &record)
{
    takeArticle(detail, record);
    _param.volumeId = detail.volumeId;
    _param.chapterId = detail.id;
    _inputCursor = detail.inputCursor;
    _history = detail.history;
    _sort = detail.sort;
    _trashedAt = detail.trashedAt;
    _store = makeStore<ChapterStore>(detail.bookName, detail.volumeName, detail.title, model()->clock());
}

InitData ChapterSession::makeInitData()
{
    InitData data = ArticleSession::makeInitData();
    const qint64 length = content().size();
    switch (WriteSetting::firstOperate()) {
    case 0:
        break;
    case 1:
        data.cursor = int(length);
        data.jumpToBottom = true;
        break;
    case 2:
        data.focus = true;
        break;
    case 3:
        data.cursor = int(length);
        data.focus = true;
        break;
    default:
        data.cursor = _inputCursor < 0 ? 0 : int(std::min<qint64>(_inputCursor, length));
        data.focus = _inputCursor >= 0;
        break;
    }
    // Whatever the author's choice for opening chapters, the one just made is where the next keys go.
    data.titleFocus = _param.created;
    return data;
}

QCoro::Task<void> ChapterSession::saveTask(ArticleSave save)
{
    QPointer<ChapterSession> self(this);
    WriterModel *model = this->model();
    if (!documentClient()) {
        auto creating = createChapter(std::move(save));
        co_await std::move(creating);
    } else {
        dropUnchanged(save);
        const bool historyOnly = !save.hasValues();
        // The versions held since the last store are written now, for this save to store.
        const std::int64_t builtOn = documentClient()->changed;
        const QList<ChapterHistoryVersion> held = _heldHistory;
        const std::optional<qint64> heldCheckedSize = _heldCheckedSize;
        // Not stored: the versions are held again, ahead of any kept meanwhile, and the next check
        // reads the stored file.
        const auto holdAgain = [this, &held, &heldCheckedSize] {
            _heldHistory = held + _heldHistory;
            _heldCheckedSize = heldCheckedSize;
            _historyLatest.reset();
        };
        std::optional<FileValue> written;
        if (save.history) {
            auto writing = writeHeldHistory();
            written = co_await std::move(writing);
            if (!self)
                co_return;
        }
        if (written && documentClient()->changed != builtOn) {
            // The chapter was reloaded meanwhile (another device's change): the file was built on
            // the history before it and would replace the new one. Written again on the new one.
            QFile::remove(written->path);
            written.reset();
            holdAgain();
            ArticleSave again;
            again.history = true;
            deferSave(std::move(again), QStringLiteral("章节历史版本:"));
        }
        if (historyOnly && !written)
            co_return;
        const std::int64_t now = model->nowMs();
        DocumentSpecialClient record;
        std::exception_ptr failure;
        try {
            auto storing = storeArticle(*documentClient(), save, written, now);
            record = co_await std::move(storing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (written)
            QFile::remove(written->path); // the engine keeps a copy of its own
        if (failure) {
            if (self && written)
                holdAgain();
            std::rethrow_exception(failure);
        }
        if (!self)
            co_return;
        takeSaved(DocumentClient(record), save, now);
        if (save.cursor)
            _inputCursor = *save.cursor;
        if (written) {
            // The engine stored the written file under its own name.
            if (const std::optional<BookChapterPo> row = model->chapters().getChapterIgnoreTrashed(record.id))
                _history = row->history;
            // Nothing held: the next check reads the newest version from the stored file.
            if (_heldHistory.isEmpty() && _historyLatest && _historyLatest->held)
                _historyLatest.reset();
        }
        if (save.content) {
            // The words are stored; the version for the history follows on its own.
            const QString text = *save.content;
            queueFollowUp([this, text] { return keepHistoryVersion(text); }, QStringLiteral("章节历史版本:"));
        }
    }
    if (!self || _writeMarked)
        co_return;
    auto marking = model->books().modifyLastWriteChapter(_param.bookId, _param.chapterId);
    co_await std::move(marking);
    if (self)
        _writeMarked = true;
}

QCoro::Task<DocumentSpecialClient> ChapterSession::storeArticle(
    DocumentClient base, ArticleSave save, std::optional<FileValue> written, std::int64_t now)
{
    WriterModel *model = this->model();
    if (!save.hasValues()) {
        auto storing = model->chapters().storeChapterHistory(std::move(base), *written);
        DocumentSpecialClient record = co_await std::move(storing);
        co_return record;
    }
    ChapterEdit edit;
    edit.title = save.title;
    edit.content = save.content;
    edit.clean = true;
    edit.wordCount = save.words;
    edit.inputCursor = save.cursor;
    edit.updatedAt = now;
    edit.normalUrgency = save.force;
    edit.writtenHistory = std::move(written);
    auto modifying = model->chapters().modifyChapter(std::move(base), std::move(edit));
    DocumentSpecialClient record = co_await std::move(modifying);
    co_return record;
}

QCoro::Task<void> ChapterSession::keepHistoryVersion(QString text)
{
    QPointer<ChapterSession> self(this);
    auto gating = model()->chapters().gateHistoryVersion(_history, text, _historyLatest);
    HistoryVersionGate gate = co_await std::move(gating);
    if (!self)
        co_return;
    _historyLatest = std::move(gate.latest);
    if (!gate.kept)
        co_return;
    if (_heldHistory.isEmpty())
        _heldCheckedSize = gate.checkedSize;
    _heldHistory.append(ChapterHistoryVersion {std::move(text), model()->nowMs() / 1000});
    // The write would drop the oldest beyond what the history keeps: they are not held either.
    const qint64 keep = std::max<qint64>(Master::historyCount(), 1);
    while (_heldHistory.size() > keep)
        _heldHistory.removeFirst();
    // Written and stored when the author pauses (or leaves), never between keystrokes.
    ArticleSave save;
    save.history = true;
    deferSave(std::move(save), QStringLiteral("章节历史版本:"));
}

QCoro::Task<std::optional<FileValue>> ChapterSession::writeHeldHistory()
{
    std::optional<FileValue> written;
    if (_heldHistory.isEmpty())
        co_return written;
    QPointer<ChapterSession> self(this);
    const QList<ChapterHistoryVersion> versions = std::exchange(_heldHistory, {});
    const std::optional<qint64> checkedSize = std::exchange(_heldCheckedSize, std::nullopt);
    QString failure;
    try {
        auto writing = model()->chapters().writeHistoryVersions(_history, versions, checkedSize);
        written = co_await std::move(writing);
    } catch (...) {
        failure = WriterModel::errorText(std::current_exception());
    }
    if (!self || failure.isEmpty())
        co_return written;
    // The author's values of the save go on; the versions wait for the next store, ahead of any
    // held meanwhile.
    CommonLog::logError(QStringLiteral("章节历史版本:") + failure);
    _heldHistory = versions + _heldHistory;
    _heldCheckedSize = checkedSize;
    co_return std::nullopt;
}

QCoro::Task<void> ChapterSession::createChapter(ArticleSave save)
{
    QPointer<ChapterSession> self(this);
    WriterModel *model = this->model();
    const QString title = save.title && !save.title->isEmpty() ? *save.title : texts().untitled;
    const QString content = save.content.value_or(QString());
    const std::int64_t words = save.words.value_or(0);
    const std::int64_t cursor = save.cursor.value_or(-1);
    const std::int64_t now = model->nowMs();
    emit model->chapterCreating();
    NewChapterOptions options;
    options.history = FileValue {};
    options.inputCursor = cursor;
    options.now = now;
    auto creating = model->chapters().createNewChapter(
        _param.bookId, _param.volumeId, title, content, true, words, options);
    const DocumentSpecialClient record = co_await std::move(creating);
    if (!self)
        co_return;
    _param.chapterId = record.id;
    _inputCursor = cursor;
    takeCreated(DocumentClient(record), title, content, words, now);
    // A chapter that did not exist had no draft file to name: it gets one now, with its first text.
    if (const std::optional<ChapterDetailVo> detail = model->chapters().getChapterDetail(record.id)) {
        _store = makeStore<ChapterStore>(detail->bookName, detail->volumeName, title, model->clock());
        onArticleChange(title, content);
    }
}

QCoro::Task<void> ChapterSession::waitingSave()
{
    QPointer<ChapterSession> self(this);
    if (InputAreaCore *input = inputOpt()) {
        auto flushing = input->saveContent();
        co_await std::move(flushing);
    }
    if (!self)
        co_return;
    auto waiting = waitSaves();
    co_await std::move(waiting);
}

ChapterInfoVo ChapterSession::getChapterInfo() const
{
    ChapterInfoVo info = editedInfo<ChapterInfoVo>();
    info.volumeId = _param.volumeId;
    info.trashedAt = _trashedAt;
    return info;
}
