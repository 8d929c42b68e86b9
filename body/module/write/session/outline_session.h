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
    std::int64_t articleId() const override { return _param.outlineId; }
    std::int64_t bookId() const override { return _param.bookId; }
    bool isOutline() const override { return true; }

    std::int64_t type() const { return _type; }
    // "书籍概要", "情节大纲", "人物大纲", or "其它大纲" for any other type.
    QString typeStr() const;
    static QString typeLabel(std::int64_t type);
    const std::optional<OutlineStore> &store() const { return _store; }

    // Reads the outline: "大纲不存在" when it or its record is missing, "书籍ID不匹配" for another book.
    QCoro::Task<void> onBinding() override;

    // The outline as the input area holds it (clean text); raises "无编辑区域" without one.
    OutlineInfoVo getOutlineInfo() const;

signals:
    // The type changed on reload (the floating card relabels itself).
    void typeChanged(std::int64_t type);

protected:
    QCoro::Task<void> saveTask(ArticleSave save) override;
    const ArticleTexts &texts() const override;
    bool readStored(const DocumentClient &record) override;
    std::shared_ptr<const StoreUnit> draftUnit(const QString &title) override
    {
        return followTitle(_store, title);
    }

private:
    void takeDetail(const OutlineDetailVo &detail, const DocumentClient &record);

    WriteOutlineParam _param;
    std::int64_t _type = 0;
    std::optional<OutlineStore> _store;
};
