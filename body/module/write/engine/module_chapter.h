#pragma once

#include "module/write/engine/engine_module.h"

#include <QCoroTask>

#include <cstdint>

class ChapterActionDelegate;
class ChapterInfoVo;

// "_Chapter": switching, information, deleting and previewing the open chapter.
class ModuleChapter : public EngineModule
{
public:
    // switchChapter's ids that are no chapter.
    static constexpr std::int64_t createId = 0;
    static constexpr std::int64_t previousId = -2;
    static constexpr std::int64_t nextId = -3;

    ModuleChapter();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(ChapterActionDelegate *delegate);
    // Raises "_Chapter未初始化" when none is bound.
    static ChapterActionDelegate &chapterAction();

    // id > 0 opens that chapter (nothing when it is open), createId a new empty chapter at the end of
    // the volume, previousId / nextId the neighbour in the volume ("没有上一章了" / "没有下一章了").
    static QCoro::Task<void> switchChapter(std::int64_t chapterId);
    static void showChapterInfo();
    // Asks, then moves the chapter to the trash.
    static QCoro::Task<void> deleteChapter();
    static void previewChapter();

    // Host only.
    static void exportChapter();
    static ChapterInfoVo getChapterInfo();
    // The open chapter's save, or the editor's pending save when no chapter is open.
    static QCoro::Task<void> waitingSave();
};
