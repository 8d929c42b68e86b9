#pragma once

#include "model/sync_status/sync_cloud_model.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

class Scheduler;
class SyncManager;

// What the cloud-space card shows.
struct CloudSpaceVo
{
    // False until the worker has answered: the card shows "加载中...".
    bool known = false;
    // Used ÷ total, at most 1; a total of 0 with anything used is full.
    double ratio = 0;
    bool full = false;
    // "已用 / 总量" as file sizes.
    QString usage;

    bool operator==(const CloudSpaceVo &other) const = default;
};

// The sync-space dialog's logic over the cloud-sync model: the cloud space, the cloud sequence, the
// upload mode and what still waits for upload, refreshed while documents or the membership change.
class SyncCloudDialogVm : public ModelViewModel<SyncCloudModel>
{
    Q_OBJECT

public:
    explicit SyncCloudDialogVm(
        SyncManager &manager, Scheduler *scheduler = nullptr, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    void initState() override;
    void ready() override;
    void dispose() override;

    // None until the worker answered (and after a failing question: the switch stays away).
    std::optional<bool> manualSync() const { return _manualSync; }
    QCoro::Task<> queryManualSync();
    // Sets the opposite mode, then asks again.
    QCoro::Task<> toggleManualSync();

    bool loaded() const { return _loaded; }
    CloudSpaceVo cloudSpace() const;
    static CloudSpaceVo cloudSpaceOf(const CloudStat &stat);
    // "当前同步序列：" and the sequence once known.
    QString sequenceText() const;
    // Accounts below the advanced membership see the upgrade button.
    static bool showUpgrade(std::int64_t vipType);

signals:
    void refreshed();

private:
    SyncManager &_manager;
    Scheduler *_scheduler;
    std::optional<bool> _manualSync;
    bool _loaded = false;
};
