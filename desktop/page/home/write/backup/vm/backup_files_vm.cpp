/*
 * Runs the list of one backup location and the actions on its files, each as a coroutine over a
 * shared WriterSnapshot. The kind given at construction decides whether reload reads the local
 * folder or the WebDAV share. Import, remove and clearing end in reload, so the list comes from
 * storage again instead of being edited in memory. An action copies the shared service into its
 * job and checks a QPointer to the view model after waiting, because the page can close in
 * between.
 */
#include "desktop/page/home/write/backup/vm/backup_files_vm.h"

#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

BackupFilesVm::BackupFilesVm(Kind kind, AppNetwork *network, SecretStore *secrets, QObject *parent)
    : BaseViewModel(false, parent)
    , _kind(kind)
    , _snapshot(std::make_shared<WriterSnapshot>(network, secrets))
{ }

BackupFilesVm::~BackupFilesVm() = default;

void BackupFilesVm::initState()
{
    BaseViewModel::initState();
    detachLogged(reload(), QStringLiteral("BackupFilesVm.reload"));
}

QString BackupFilesVm::timeText(const QDateTime &time)
{
    // Converts to local time first: 01:07 UTC on 5 March 2024 reads "2024.03.05 09:07" at UTC+8.
    // In the format MM is the month and mm the minutes.
    return time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

QCoro::Task<void> BackupFilesVm::reload()
{
    QPointer<BackupFilesVm> self(this);
    QList<BakFile> files;
    if (_kind == local) {
        auto listing = _snapshot->getBakFilesFromLocal();
        files = co_await std::move(listing);
    } else {
        // Returns before the list is touched, so without an account neither filesChanged nor a
        // state update follows.
        if (!_snapshot->hasWebdavConfig())
            co_return;
        try {
            auto listing = _snapshot->getBakFilesFromWebdav();
            files = co_await std::move(listing);
        } catch (const AppException &) {
            // Logged by the service; the list stays as it was and no toast is shown.
            co_return;
        }
    }
    if (!self)
        co_return;
    // The new list is in place before the signal goes out, so a slot that calls files() already
    // sees it.
    self->_files = files;
    emit self->filesChanged();
    self->setState();
}

QCoro::Task<bool> BackupFilesVm::recover(BakFile file)
{
    QPointer<BackupFilesVm> self(this);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    auto job = [snapshot, file]() -> QCoro::Task<void> {
        auto restoring = snapshot->recover(file);
        co_await std::move(restoring);
    };
    auto restoring = waiting(std::move(job), QStringLiteral("正在恢复"));
    const bool done = co_await std::move(restoring);
    if (done && self)
        self->showInfo(QStringLiteral("恢复成功"));
    // The result is passed on even when the page has closed meanwhile; only the toast needs the
    // view model.
    co_return done;
}

QCoro::Task<bool> BackupFilesVm::remove(BakFile file)
{
    QPointer<BackupFilesVm> self(this);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    auto job = [snapshot, file]() -> QCoro::Task<bool> {
        auto removing = snapshot->deleteBakFile(file);
        co_await std::move(removing);
        // The delete itself yields nothing used here, so true stands for "ended without an
        // exception" and gives catchErrorData a value to carry.
        co_return true;
    };
    // A remote file goes behind a waiting dialog without text; a local one is quick.
    bool done = false;
    if (file.isWebdav()) {
        auto removing = waiting(std::move(job));
        done = co_await std::move(removing);
    } else {
        auto removing = catchErrorData(std::move(job));
        const auto outcome = co_await std::move(removing);
        done = outcome.has_value();
    }
    // False also covers a page that closed while the delete ran, so a caller cannot conclude from
    // it that the file still exists.
    if (!done || !self)
        co_return false;
    self->showInfo(QStringLiteral("删除成功"));
    auto reloading = self->reload();
    co_await std::move(reloading);
    co_return true;
}

QCoro::Task<bool> BackupFilesVm::exportFile(BakFile file, WriterSnapshot::SaveFunction save)
{
    QPointer<BackupFilesVm> self(this);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    auto job = [self, snapshot, file, save]() -> QCoro::Task<bool> {
        // Passed to the export to switch the waiting dialog on and off. It checks the view model
        // on each call, since the page may close between the two, and detaches showWaiting because
        // a plain callback cannot await it.
        auto showing = [self](bool show) {
            if (!self)
                return;
            if (show)
                detachLogged(self->showWaiting(), QStringLiteral("BackupFilesVm.export"));
            else
                self->hideWaiting();
        };
        auto exporting = snapshot->exportBakFile(file, showing, save);
        co_await std::move(exporting);
        co_return true;
    };
    auto exporting = catchErrorData(std::move(job));
    const auto outcome = co_await std::move(exporting);
    // True means that the job ended without a caught error; nothing that the save function reports
    // is looked at here.
    co_return outcome.has_value();
}

QCoro::Task<bool> BackupFilesVm::importFile(std::optional<QString> picked)
{
    QPointer<BackupFilesVm> self(this);
    // No value is different from an empty path: the former is logged and ends here without a
    // reload, the latter would go on to the import.
    if (!picked) {
        CommonLog::logError(QStringLiteral("import failed"));
        co_return false;
    }
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    const QString path = *picked;
    auto job = [snapshot, path]() -> QCoro::Task<bool> {
        auto adding = snapshot->addBakFileToLocal(path);
        const bool added = co_await std::move(adding);
        co_return added;
    };
    auto importing = catchErrorData(std::move(job));
    const auto outcome = co_await std::move(importing);
    if (!outcome || !self)
        co_return false;
    self->showInfo(QStringLiteral("导入成功"));
    auto reloading = self->reload();
    co_await std::move(reloading);
    co_return true;
}

QCoro::Task<void> BackupFilesVm::clearLocal()
{
    QPointer<BackupFilesVm> self(this);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    auto job = [snapshot]() -> QCoro::Task<void> {
        auto clearing = snapshot->clearLocalBakFile();
        co_await std::move(clearing);
    };
    auto clearing = catchError(std::move(job));
    co_await std::move(clearing);
    if (!self)
        co_return;
    // Reads the folder again without looking at the outcome of the clearing, so the list shows
    // what is really left.
    auto reloading = self->reload();
    co_await std::move(reloading);
}
