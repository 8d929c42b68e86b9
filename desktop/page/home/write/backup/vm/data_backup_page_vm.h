#pragma once

#include "module/write/dir_location.h"
#include "module/write/snapshot/auto_snapshot.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "page/base_view_model.h"

#include <QPointer>

#include <memory>
#include <optional>

class SnapshotTrigger;

// The data-backup page: the draft-store switch and folder, the snapshot folder, making a snapshot by
// hand, the automatic interval, keeping the newest 20 and the WebDAV account. Every change is stored
// at once by the snapshot service and the draft store; the page re-reads after each.
class DataBackupPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    // `network`, `secrets` and the automatic-snapshot `trigger` default to the program's.
    explicit DataBackupPageVm(AppNetwork *network = nullptr, SecretStore *secrets = nullptr,
        SnapshotTrigger *trigger = nullptr, QObject *parent = nullptr);
    ~DataBackupPageVm() override;

    void initState() override;

    bool storeEnable() const { return _storeEnable; }
    const std::optional<DirLocation> &storeDir() const { return _storeDir; }
    const DirLocation &snapshotDir() const { return _snapshotDir; }
    AutoSnapshot autoSnapshot() const { return _autoSnapshot; }
    bool keepRecent() const { return _keepRecent; }
    bool webdavConfigured() const { return _webdavConfigured; }
    // A stored account whose password could not be read (its store was damaged): it must be entered
    // again. Known a moment after the page reads its settings.
    bool webdavPasswordMissing() const { return _webdavPasswordMissing; }
    WriterSnapshot &snapshot() { return *_snapshot; }

    // Off when on; on in "<documents>/存稿" when off (nothing when there is no documents folder).
    QCoro::Task<void> toggleStore();
    QCoro::Task<void> changeStoreDir(DirLocation location);
    QCoro::Task<void> changeSnapshotDir(DirLocation location);
    // Behind the waiting text "快照生成中"; "快照创建成功" or the failure as a toast.
    QCoro::Task<bool> createSnapshot(QString name);
    // "开启自动快照" ticks hours_1 and unticks never.
    QCoro::Task<void> changeAutoSnapshot(AutoSnapshot value);
    QCoro::Task<void> changeKeepRecent(bool keep);
    // Tests the account, then stores it (trimmed); a failure is a toast and nothing is stored.
    QCoro::Task<bool> saveWebdav(WebdavConfig config);
    // Removes the stored account; "已清除WebDAV配置".
    QCoro::Task<void> clearWebdav();

    // "已用空间：" and the size of everything below the folder.
    static QCoro::Task<QString> usedSpace(QString folder);

    static constexpr int snapshotNameLimit = 30;

private:
    void update();
    // Reads the stored account's password for the page; the answer of an older read is dropped.
    static QCoro::Task<void> checkWebdavPassword(
        QPointer<DataBackupPageVm> self, std::shared_ptr<WriterSnapshot> snapshot, quint64 check);

    // Shared with the jobs it runs, so that a closed page never leaves one without its service.
    std::shared_ptr<WriterSnapshot> _snapshot;
    SnapshotTrigger *_trigger;
    bool _storeEnable = false;
    std::optional<DirLocation> _storeDir;
    DirLocation _snapshotDir;
    AutoSnapshot _autoSnapshot = AutoSnapshot::never;
    bool _keepRecent = false;
    bool _webdavConfigured = false;
    bool _webdavPasswordMissing = false;
    quint64 _webdavCheck = 0;
};
