#pragma once

#include "module/write/target_ref.h"

#include <QCoroTask>

class OutlineSession;
class WriterModel;

// The outline side of the writing page for the writing tools. Serves one writer model.
class OutlineActionDelegate
{
public:
    virtual ~OutlineActionDelegate() = default;

    // Set once by the model's owner; handing the delegate to a second model is a programming error.
    void setModel(WriterModel *model);
    WriterModel *model() const { return _model.get(); }

    // The active session; raises "请先打开大纲" when it is not an outline.
    OutlineSession &outline() const;
    // Requires an open outline, then runs the export hook.
    QCoro::Task<void> exportOutline();

protected:
    // The outline export; none in this design (completes at once).
    virtual QCoro::Task<void> onExportOutline() { co_return; }

private:
    TargetRef<WriterModel> _model;
};
