/*
 * Keeps the page's copy of the backup settings and carries out changes to them. A change goes to
 * the draft store, the snapshot service or the snapshot trigger first; update then reads the
 * settings back and refreshes the page, so the fields are never set directly by an action. The
 * WebDAV password is read separately, since that takes an await. Jobs share ownership of the
 * service, and the view model is reached through a QPointer after an await because the page may
 * have closed.
 */
#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"

#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/write/session/writer_model.h"
#include "module/write/snapshot/snapshot_trigger.h"
#include "module/write/snapshot/webdav_client.h"
#include "module/write/writer_store.h"
#include "page/view_model_registry.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QDir>
#include <QPointer>

namespace {

// Stores the account only when the share answered it.
QCoro::Task<bool> checkAndStore(std::shared_ptr<WriterSnapshot> snapshot, WebdavConfig config)
{
    // The result of the test is not examined, so a refusal has to arrive as an exception; that is
    // what keeps the storing below from running.
    auto checking = snapshot->checkWebdavConfig(config);
    co_await std::move(checking);
    auto storing = snapshot->setWebdavConfig(config);
    co_await std::move(storing);
    co_return true;
}

// An open writing page starts or stops writing drafts at once.
void reloadOpenWritingPage()
{
    // Does nothing when no writing page is open or when it has no writer model yet.
    if (auto *page = findVMOpt<WritePageVm>(); page && page->writerModel())
        page->writerModel()->reloadArticle();
}

} // namespace

DataBackupPageVm::DataBackupPageVm(
    AppNetwork *network, SecretStore *secrets, SnapshotTrigger *trigger, QObject *parent)
    : BaseViewModel(false, parent)
    , _snapshot(std::make_shared<WriterSnapshot>(network, secrets))
    , _trigger(trigger ? trigger : &SnapshotTrigger::instance())
{ }

DataBackupPageVm::~DataBackupPageVm() = default;

void DataBackupPageVm::initState()
{
    BaseViewModel::initState();
    update();
}

void DataBackupPageVm::update()
{
    _storeEnable = isEnableStore();
    // With the store off there is no folder to show, so an earlier one is dropped as well.
    _storeDir = _storeEnable ? getStoreLocation() : std::nullopt;
    _snapshotDir = _snapshot->getSnapshotLocation();
    _autoSnapshot = _snapshot->getAutoSnapshot();
    _keepRecent = _snapshot->isKeepRecent();
    _webdavConfigured = _snapshot->hasWebdavConfig();
    if (!_webdavConfigured)
        _webdavPasswordMissing = false;
    else
        detachLogged(checkWebdavPassword(this, _snapshot, ++_webdavCheck),
            QStringLiteral("DataBackupPageVm.checkWebdavPassword"));
    setState();
}

QCoro::Task<void> DataBackupPageVm::checkWebdavPassword(
    QPointer<DataBackupPageVm> self, std::shared_ptr<WriterSnapshot> snapshot, quint64 check)
{
    auto reading = snapshot->getWebdavConfig();
    const std::optional<WebdavConfig> config = co_await std::move(reading);
    // Two quick updates start reads 1 and 2; if 1 answers late it finds the counter at 2 and
    // leaves the flag alone.
    if (!self || self->_webdavCheck != check)
        co_return;
    const bool missing = config && config->password.isEmpty();
    // An unchanged answer ends here, which spares the page a second refresh after the one in
    // update.
    if (missing == self->_webdavPasswordMissing)
        co_return;
    self->_webdavPasswordMissing = missing;
    self->setState();
}

QCoro::Task<void> DataBackupPageVm::toggleStore()
{
    QPointer<DataBackupPageVm> self(this);
    // Asks the store itself instead of the copy in _storeEnable, which dates from the last update.
    if (isEnableStore()) {
        auto disabling = WriterStore::disableStore();
        co_await std::move(disabling);
    } else {
        const std::optional<QString> documents = storage().documentDir();
        if (!documents)
            co_return;
        // On Windows, a documents folder C:/Docs gives C:\Docs\存稿. The same text fills both parts
        // of the location.
        const QString folder = QDir::toNativeSeparators(QDir(*documents).filePath(QStringLiteral("存稿")));
        auto enabling = WriterStore::enableStore(DirLocation {folder, folder});
        co_await std::move(enabling);
    }
    // Stands outside the check of self, because the open writing page must follow the new store
    // setting even if the backup page has closed.
    reloadOpenWritingPage();
    if (self)
        self->update();
}

QCoro::Task<void> DataBackupPageVm::changeStoreDir(DirLocation location)
{
    QPointer<DataBackupPageVm> self(this);
    // Uses the same call that switches the store on, so choosing a folder goes through enabling it
    // there.
    auto enabling = WriterStore::enableStore(location);
    co_await std::move(enabling);
    reloadOpenWritingPage();
    if (self)
        self->update();
}

QCoro::Task<void> DataBackupPageVm::changeSnapshotDir(DirLocation location)
{
    QPointer<DataBackupPageVm> self(this);
    auto storing = _snapshot->setSnapshotLocation(location);
    co_await std::move(storing);
    if (self)
        self->update();
}

QCoro::Task<bool> DataBackupPageVm::createSnapshot(QString name)
{
    QPointer<DataBackupPageVm> self(this);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    auto job = [snapshot, name]() -> QCoro::Task<QString> {
        auto writing = snapshot->snapshot(true, name);
        const QString path = co_await std::move(writing);
        co_return path;
    };
    auto making = waiting(std::move(job), QStringLiteral("快照生成中"));
    // The path of the new snapshot is dropped; the caller learns just whether it was made.
    const bool made = co_await std::move(making);
    if (made && self)
        self->showInfo(QStringLiteral("快照创建成功"));
    co_return made;
}

QCoro::Task<void> DataBackupPageVm::changeAutoSnapshot(AutoSnapshot value)
{
    QPointer<DataBackupPageVm> self(this);
    // Goes through the trigger, not the snapshot service, while update reads the value back from
    // the service. Both therefore have to work on the same stored setting.
    auto storing = _trigger->setAutoSnapshot(value);
    co_await std::move(storing);
    if (self)
        self->update();
}

QCoro::Task<void> DataBackupPageVm::changeKeepRecent(bool keep)
{
    QPointer<DataBackupPageVm> self(this);
    auto storing = _snapshot->setKeepRecent(keep);
    co_await std::move(storing);
    if (self)
        self->update();
}

QCoro::Task<bool> DataBackupPageVm::saveWebdav(WebdavConfig config)
{
    QPointer<DataBackupPageVm> self(this);
    // Trimmed before the test, so the tested and the stored account are identical: " user " is
    // checked and kept as "user".
    config.hostname = config.hostname.trimmed();
    config.username = config.username.trimmed();
    config.password = config.password.trimmed();
    // A user name and password written into the address never reach the log or the settings.
    config = WriterSnapshot::withoutUserInfo(std::move(config));
    CommonLog::logInfo(QStringLiteral("setWebdavConfig: ")
        + WebdavClient::baseUrl(config.hostname).toString(QUrl::RemoveUserInfo) + QStringLiteral(" ")
        + config.username);
    std::shared_ptr<WriterSnapshot> snapshot = _snapshot;
    // A plain lambda that calls a coroutine taking its arguments by value, so the running check
    // owns its own copies of service and account.
    auto job = [snapshot, config] { return checkAndStore(snapshot, config); };
    auto saving = catchErrorData(std::move(job));
    const auto saved = co_await std::move(saving);
    // Runs after a failure too; the page then shows the account that is still stored.
    if (self)
        self->update();
    co_return saved.has_value();
}

QCoro::Task<void> DataBackupPageVm::clearWebdav()
{
    QPointer<DataBackupPageVm> self(this);
    // An empty optional stands for "no account", so removal takes the same path as storing.
    auto clearing = _snapshot->setWebdavConfig(std::nullopt);
    co_await std::move(clearing);
    if (!self)
        co_return;
    self->showInfo(QStringLiteral("已清除WebDAV配置"));
    self->update();
}

// Static and free of page state, so a count that is still running does not depend on a view model.
QCoro::Task<QString> DataBackupPageVm::usedSpace(QString folder)
{
    auto counting = FileUtils::calDirSize(folder);
    const qint64 bytes = co_await std::move(counting);
    co_return QStringLiteral("已用空间：") + FileUtils::parseFileSize(bytes);
}
