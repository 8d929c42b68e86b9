/*
 * Hides the keyboard, then shows information for whichever kind of session is active, chapter or
 * outline.
 */
#include "write_chapter_info.h"

#include "module/write/engine/chapter_action_delegate.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_outline.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"

QCoro::Task<void> WriteChapterInfo::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    const WriterModel *model = ModuleChapter::chapterAction().model();
    // No model counts as no session; both casts then give null and the feature ends without
    // showing anything.
    ArticleSession *session = model ? model->sessionOpt() : nullptr;
    if (qobject_cast<ChapterSession *>(session))
        ModuleChapter::showChapterInfo();
    else if (qobject_cast<OutlineSession *>(session))
        ModuleOutline::showOutlineInfo();
}
