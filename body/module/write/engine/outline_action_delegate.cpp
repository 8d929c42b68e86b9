/*
 * Finds the open outline through the writer model's active session and refuses outline work
 * without one.
 */
#include "module/write/engine/outline_action_delegate.h"

#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "util/app_exception.h"

void OutlineActionDelegate::setModel(WriterModel *model)
{
    Q_ASSERT_X(!_model || _model.get() == model, "OutlineActionDelegate", "serves one writer model");
    _model = TargetRef<WriterModel>(model);
}

OutlineSession &OutlineActionDelegate::outline() const
{
    WriterModel *model = _model.get();
    // A missing model, no session and a session of another kind all end in the same exception, as
    // qobject_cast gives null for the last two.
    if (auto *session = model ? qobject_cast<OutlineSession *>(model->sessionOpt()) : nullptr)
        return *session;
    throw AppException(QStringLiteral("请先打开大纲"));
}

QCoro::Task<void> OutlineActionDelegate::exportOutline()
{
    outline();
    auto exporting = onExportOutline();
    co_await std::move(exporting);
}
