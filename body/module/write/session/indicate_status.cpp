/*
 * Turns a save status and the guest flag into the two lines shown, keeping no state.
 */
#include "module/write/session/indicate_status.h"

IndicateText indicateText(IndicateStatus status, bool guest)
{
    IndicateText text;
    switch (status) {
    case IndicateStatus::syncing:
        text.upload = QStringLiteral("正在上传");
        break;
    // The guest flag matters only here: waitSync gives 单机模式 to a guest and 待上传 to others.
    case IndicateStatus::waitSave:
    case IndicateStatus::waitSync:
    case IndicateStatus::saveFailure:
        text.upload = guest ? QStringLiteral("单机模式") : QStringLiteral("待上传");
        break;
    case IndicateStatus::synced:
    case IndicateStatus::syncSuccess:
        text.upload = QStringLiteral("上传成功");
        break;
    case IndicateStatus::syncFailure:
        text.upload = QStringLiteral("上传失败");
        break;
    }
    // A failed upload still reads as saved, because only waitSave and saveFailure concern the
    // local store.
    if (status == IndicateStatus::saveFailure)
        text.save = QStringLiteral("内容保存失败");
    else if (status == IndicateStatus::waitSave)
        text.save = QStringLiteral("等待保存...");
    else
        text.save = QStringLiteral("内容已保存");
    return text;
}
