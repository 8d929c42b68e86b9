#pragma once

#include "entity/po/file_value.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/vo/chapter_vo.h"
#include "module/book/chapter_history.h"
#include "module/write/session/article_session.h"
#include "module/write/store_unit.h"
#include "module/write/write_param.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One chapter open in the editor. Loads the chapter and its sync record, gives the editor its text
// and caret, saves the editor's updates as chapter changes (only what changed; a new chapter is
// created by its first save), copies the text to the draft store and reloads when another device
// changed the chapter.
class ChapterSession : public ArticleSession
{
    Q_OBJECT

public:
    ChapterSession(WriterModel *model, WriteChapterParam param);

    const WriteChapterParam &param() const { return _param; }
    std::int64_t articleId() const override { return _param.chapterId; }
    std::int64_t bookId() const override { return _param.bookId; }

    // The last stored values beside those of every article.
    std::int64_t inputCursor() const { return _inputCursor; }
    const FileValue &history() const { return _history; }
    // History versions the gate kept since the row last took the history file, oldest first: held
    // in memory, written with the deferred save that stores them.
    const QList<ChapterHistoryVersion> &heldHistory() const { return _heldHistory; }
    std::int64_t sort() const { return _sort; }
    std::int64_t trashedAt() const { return _trashedAt; }
    // The chapter's draft file, none while the draft store is off.
    const std::optional<ChapterStore> &store() const { return _store; }

    // A chapter in conflict keeps its status while uploads run.
    bool skipsUploadProgress() const override;

    // Reads the chapter: "章节不存在" when it or its record is missing, "书籍ID不匹配" when it belongs to
    // another book. A chapter id of 0 or less is a new, empty chapter.
    QCoro::Task<void> onBinding() override;
    // The first text and caret by the setting FirstOperate.
    InitData makeInitData() override;

    // Flushes the editor's pending update and completes once it, and the save running now, ended.
    QCoro::Task<void> waitingSave();
    // The chapter as the input area holds it; raises "无编辑区域" without one.
    ChapterInfoVo getChapterInfo() const;

protected:
    QCoro::Task<void> saveTask(ArticleSave save) override;
    const ArticleTexts &texts() const override;
    bool readStored(const DocumentClient &record) override;
    std::shared_ptr<const StoreUnit> draftUnit(const QString &title) override
    {
        return followTitle(_store, title);
    }
    std::int64_t storedCursor() const override { return _inputCursor; }
    void takeCleanedCursor(std::int64_t cursor) override { _inputCursor = cursor; }

private:
    void takeDetail(const ChapterDetailVo &detail, const DocumentClient &record);
    QCoro::Task<void> createChapter(ArticleSave save);
    // Holds the saved text as a history version when the similarity gate keeps it; the file is
    // written and stored by a later save.
    QCoro::Task<void> keepHistoryVersion(QString text);
    // Writes the held versions into the history file for the save that stores them; none when
    // there are none or the write failed (logged; the versions stay held for the next store).
    QCoro::Task<std::optional<FileValue>> writeHeldHistory();
    // The save's values, and a written history file, stored on `base`.
    QCoro::Task<DocumentSpecialClient> storeArticle(
        DocumentClient base, ArticleSave save, std::optional<FileValue> written, std::int64_t now);

    WriteChapterParam _param;
    std::int64_t _inputCursor = -1;
    FileValue _history;
    std::int64_t _sort = 0;
    std::int64_t _trashedAt = 0;
    bool _writeMarked = false;
    std::optional<ChapterStore> _store;
    // The newest history version: the last one held, else the one the last check read.
    std::optional<ChapterHistoryLatest> _historyLatest;
    QList<ChapterHistoryVersion> _heldHistory;
    // The stored file's size when the gate kept the oldest held version against it.
    std::optional<qint64> _heldCheckedSize;
};
