/*
 * Finds the chapter being edited through the writer model; without a model, or with another kind
 * of session, chapterOpt() gives null and chapter() throws.
 */
#include "module/write/engine/chapter_action_delegate.h"

#include "module/write/session/chapter_session.h"
#include "module/write/session/writer_model.h"
#include "util/app_exception.h"

void ChapterActionDelegate::setModel(WriterModel *model)
{
    // Setting the same model again is allowed.
    Q_ASSERT_X(!_model || _model.get() == model, "ChapterActionDelegate", "serves one writer model");
    _model = TargetRef<WriterModel>(model);
}

ChapterSession *ChapterActionDelegate::chapterOpt() const
{
    WriterModel *model = _model.get();
    return model ? qobject_cast<ChapterSession *>(model->sessionOpt()) : nullptr;
}

ChapterSession &ChapterActionDelegate::chapter() const
{
    if (ChapterSession *session = chapterOpt())
        return *session;
    throw AppException(QStringLiteral("请先打开章节"));
}
