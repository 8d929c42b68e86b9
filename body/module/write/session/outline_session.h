#pragma once

#include "entity/vo/outline_vo.h"
#include "module/write/session/article_session.h"
#include "module/write/store_unit.h"
#include "module/write/write_param.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

// One outline of the book open in the editor: the chapter session's twin without caret, history,
// sort or last-written mark. An outline is never created by a save.
class OutlineSession : public ArticleSession
{
    Q_OBJECT

public:
    OutlineSession(WriterModel *model, WriteOutlineParam param);

    const WriteOutlineParam &param() const { return _param; }
    int editId() const override { return int(_param.outlineId); }
    bool isOutline() const override { return true; }

    std::int64_t type() const { return _type; }
    // "书籍概要", "情节大纲", "人物大纲", or "其它大纲" for any other type.
    QString typeStr() const;
    static QString typeLabel(std::int64_t type);
    const QString &title() const { return _title; }
    const QString &content() const { return _content; }
    std::int64_t wordCount() const { return _wordCount; }
    std::int64_t createdAt() const { return _createdAt; }
    std::int64_t updatedAt() const { return _updatedAt; }
    const std::optional<OutlineStore> &store() const { return _store; }

    std::optional<DocumentClient> documentClient() const override { return _documentClient; }

    // Reads the outline: "大纲不存在" when it or its record is missing, "书籍ID不匹配" for another book.
    QCoro::Task<void> onBinding() override;
    InitData makeInitData() override;
    void onArticleChange(const QString &title, const QString &content) override;
    QCoro::Task<void> reload(std::optional<DocumentClient> injectDoc = std::nullopt) override;

    // The outline as the input area holds it (clean text); raises "无编辑区域" without one.
    OutlineInfoVo getOutlineInfo() const;

signals:
    // The type changed on reload (the floating card relabels itself).
    void typeChanged(std::int64_t type);

protected:
    QCoro::Task<void> saveTask(ArticleSave save) override;
    QString saveLogPrefix() const override { return QStringLiteral("大纲编辑:"); }
    QString storedContent() const override { return _content; }
    void takeCleanedContent(const QString &content, std::int64_t) override { _content = content; }
    void takeRecord(const DocumentClient &record) override { _documentClient = record; }

private:
    void takeDetail(const OutlineDetailVo &detail);
    void afterLoad(const OutlineDetailVo &detail, const DocumentClient &record);

    WriteOutlineParam _param;
    std::optional<DocumentClient> _documentClient;
    std::int64_t _type = 0;
    QString _title;
    QString _content;
    std::int64_t _wordCount = 0;
    std::int64_t _createdAt = 0;
    std::int64_t _updatedAt = 0;
    std::optional<OutlineStore> _store;
};
