#pragma once

#include "module/write/engine/chapter_action_delegate.h"

#include <QCoroTask>
#include <QPointer>

class ChapterSession;
class EditController;

// The chapter hooks of the writing page: the export dialog, the book preview and the chapter
// information dialog of the open chapter.
class DesktopChapterAction : public ChapterActionDelegate
{
public:
    explicit DesktopChapterAction(EditController *controller);

    void onExportChapter() override;
    void onPreviewChapter(ChapterSession &chapter) override;
    void onShowChapterInfo() override;

    // The export dialog of the chapter, once the keyboard is released and the chapter saved.
    static QCoro::Task<> exportChapter(QPointer<EditController> controller, QPointer<ChapterSession> chapter);

private:
    // Takes the keyboard from the editor and waits for the chapter's save; false once the chapter
    // is gone.
    static QCoro::Task<bool> releaseAndSave(
        QPointer<EditController> controller, QPointer<ChapterSession> chapter);
    static QCoro::Task<> previewChapter(
        QPointer<EditController> controller, QPointer<ChapterSession> chapter);

    QPointer<EditController> _controller;
};
