#pragma once

#include "module/write/target_ref.h"

class ChapterSession;
class WriterModel;

// The chapter side of the writing page for the writing tools: the chapter shown and the page's
// hooks (dialogs of the desktop kind). Serves one writer model.
class ChapterActionDelegate
{
public:
    virtual ~ChapterActionDelegate() = default;

    // Set once by the model's owner; handing the delegate to a second model is a programming error.
    void setModel(WriterModel *model);
    WriterModel *model() const { return _model.get(); }

    // The active session when it is a chapter, else none.
    ChapterSession *chapterOpt() const;
    // The same; raises "请先打开章节" when the active session is not a chapter.
    ChapterSession &chapter() const;

    virtual void onExportChapter() { }
    virtual void onPreviewChapter(ChapterSession &chapter) { (void)chapter; }
    virtual void onShowChapterInfo() { }

private:
    TargetRef<WriterModel> _model;
};
