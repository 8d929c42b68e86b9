#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_special_client.h"
#include "module/book/base_manager.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class AppClock;

// Reads and changes a book's outlines. A new outline syncs at `important`, an editor save at
// `writer`, the rest at the default level. Holds no state.
class OutlineManager : public BaseManager
{
public:
    // One change of an outline: only the given values are written.
    struct OutlineEdit
    {
        std::optional<std::int64_t> type;
        std::optional<QString> title;
        std::optional<QString> content;
        // The content comes from the editor: element marks are removed in the row.
        bool fromEditor = false;
        std::optional<std::int64_t> wordCount;
        std::optional<std::int64_t> updatedAt;
    };

    explicit OutlineManager(const AppClock *clock = nullptr);

    std::optional<BookOutlinePo> getBookOutlinePo(std::int64_t outlineId) const;
    // Mode 1 title ascending (shorter first), 2 descending, 3 oldest first, 4 newest first; another
    // mode fails with "不支持的排序模式".
    QList<OldOutlineVo> listOutlineVo(std::int64_t bookId, std::optional<std::int64_t> type, int mode) const;
    std::optional<OutlineDetailVo> getOutlineDetail(std::int64_t outlineId) const;
    // A new outline after the book's last one; an empty title is stored as "未命名大纲".
    QCoro::Task<DocumentSpecialClient> createNewOutline(
        std::int64_t bookId, std::int64_t type, QString title, QString content, std::int64_t wordCount);
    // Writes against `record` at `writer` (the default level with normalUrgency) and answers the
    // record for the next change.
    QCoro::Task<DocumentSpecialClient> modifyOutline(
        DocumentClient record, bool normalUrgency, OutlineEdit edit);
    QCoro::Task<> deleteOutline(std::int64_t outlineId);
    QCoro::Task<> deleteOutlines(QList<std::int64_t> outlineIds);

private:
    const AppClock *_clock;
};

// The process-wide outline manager (system clock).
OutlineManager &outlineManager();
