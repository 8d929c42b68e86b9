#pragma once

#include "entity/vo/chapter_vo.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ChapterManager;
class DocStatusMonitor;
class Scheduler;

// The trashed chapters of one book, newest first with their days left; listing them deletes the
// expired ones for good. A chapter is restored or deleted for good without a question; the list
// follows every change of a chapter's trash mark (here or on another device).
class ChapterTrashPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    static constexpr int previewLength = 35;

    // The chapters go through the given manager, the monitor's throttle through the given scheduler
    // (the program's when none).
    explicit ChapterTrashPageVm(std::int64_t bookId, ChapterManager *chapters = nullptr,
        Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~ChapterTrashPageVm() override;

    std::int64_t bookId() const { return _bookId; }
    const QList<ChapterTrashVo> &chapters() const { return _list; }
    // The selected chapter as last listed, or none.
    std::optional<ChapterTrashVo> selected() const;
    int selectedIndex() const;
    void select(int index);

    // The row's second line: the text from its first visible character, its first 35 characters.
    static QString preview(const QString &content);
    // "<volume>　　　<words>字　　　剩余保留<days>天", without the volume part at the book's top level.
    static QString infoLine(const ChapterTrashVo &chapter);

    void ready() override;
    void refresh() override;
    void dispose() override;

    // Lists the trash anew (deleting what has expired) and keeps the selection on its chapter while
    // it is listed; otherwise the first chapter is selected.
    void load();
    // The given chapter, or the selected one when none; the selection is cleared first.
    QCoro::Task<> recoverChapter(std::optional<ChapterTrashVo> chapter = std::nullopt);
    QCoro::Task<> deleteChapter(std::optional<ChapterTrashVo> chapter = std::nullopt);

signals:
    void listChanged();
    void selectionChanged();

private:
    std::optional<ChapterTrashVo> takeTarget(std::optional<ChapterTrashVo> chapter);

    std::int64_t _bookId;
    ChapterManager &_chapters;
    Scheduler *_scheduler;
    QList<ChapterTrashVo> _list;
    std::optional<std::int64_t> _selectedId;
    std::unique_ptr<DocStatusMonitor> _monitor;
};
