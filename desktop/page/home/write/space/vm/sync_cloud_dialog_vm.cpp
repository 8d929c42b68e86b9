/*
 * Turns the cloud model's statistics and sequence into values a dialog can show, and reads and
 * flips the manual-sync setting through the sync manager. The model's first change sets the loaded
 * flag; until then the space and the sequence count as unknown. The setting travels apart from the
 * model, in coroutines that check after a wait whether this object still exists before using it
 * again. Both paths end in the refreshed signal.
 */
#include "sync_cloud_dialog_vm.h"

#include "module/sync/manager/sync_manager.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"

#include <QPointer>

#include <algorithm>

SyncCloudDialogVm::SyncCloudDialogVm(SyncManager &manager, Scheduler *scheduler, QObject *parent)
    : ModelViewModel<SyncCloudModel>(false, parent)
    , _manager(manager)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> SyncCloudDialogVm::createModels()
{
    auto *cloud = new SyncCloudModel(_manager, _scheduler);
    connect(cloud, &SyncCloudModel::changed, this, [this] {
        _loaded = true;
        emit refreshed();
        setState();
    });
    return {cloud};
}

void SyncCloudDialogVm::initState()
{
    ModelViewModel<SyncCloudModel>::initState();
    model()->initState();
}

void SyncCloudDialogVm::ready()
{
    model()->ready();
}

void SyncCloudDialogVm::dispose()
{
    ModelViewModel<SyncCloudModel>::dispose();
    model()->dispose();
}

QCoro::Task<> SyncCloudDialogVm::queryManualSync()
{
    QPointer<SyncCloudDialogVm> self(this);
    // Stays empty when the question throws, so a failure also clears an answer got earlier.
    std::optional<bool> manual;
    try {
        auto asking = _manager.isManualSync();
        manual = co_await std::move(asking);
    } catch (...) {
        // A failing question leaves the switch away; the dialog shows no error of its own.
        CommonLog::logError(
            QStringLiteral("SyncCloudDialogVm.queryManualSync: ") + errorText(std::current_exception()));
    }
    // The view model may have been deleted during the wait, so no member is touched before this
    // check.
    if (!self)
        co_return;
    self->_manualSync = manual;
    emit self->refreshed();
}

QCoro::Task<> SyncCloudDialogVm::toggleManualSync()
{
    if (!_manualSync)
        co_return;
    QPointer<SyncCloudDialogVm> self(this);
    auto setting = _manager.setManualSync(!*_manualSync);
    co_await std::move(setting);
    if (!self)
        co_return;
    // Asking again publishes what the manager now holds. If the setting call throws, this step is
    // not reached and the old answer stays.
    auto asking = self->queryManualSync();
    co_await std::move(asking);
}

CloudSpaceVo SyncCloudDialogVm::cloudSpace() const
{
    if (!_loaded)
        return {};
    return cloudSpaceOf(model()->cloudStat());
}

CloudSpaceVo SyncCloudDialogVm::cloudSpaceOf(const CloudStat &stat)
{
    CloudSpaceVo space;
    space.known = true;
    // 150 used of 100 gives 1.5, cut to 1 and full. A total of 0 would divide by zero, so it is
    // decided by the usage alone.
    if (stat.totalSize > 0)
        space.ratio = std::min(double(stat.usageSize) / double(stat.totalSize), 1.0);
    else
        space.ratio = stat.usageSize > 0 ? 1.0 : 0.0;
    space.full = space.ratio >= 1.0;
    space.usage = FileUtils::parseFileSize(stat.usageSize) + QStringLiteral(" / ")
        + FileUtils::parseFileSize(stat.totalSize);
    return space;
}

QString SyncCloudDialogVm::sequenceText() const
{
    QString text = QStringLiteral("当前同步序列：");
    if (_loaded)
        text += QString::number(model()->cloudSequence());
    return text;
}

bool SyncCloudDialogVm::showUpgrade(std::int64_t vipType)
{
    return vipType < 2;
}
