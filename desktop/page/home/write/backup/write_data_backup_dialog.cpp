/*
 * Keeps the backup page and the snapshot list in one stacked widget. The backup page is made once
 * with the body, while the list is made anew at each opening and dropped on closing, after which
 * the backup page recounts its folder. The name and WebDAV dialogs run as detached tasks that may
 * outlast the panel, so they hold the page through a QPointer and test it before use.
 */
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"

#include "desktop/page/home/write/backup/data_backup_page.h"
#include "desktop/page/home/write/backup/edit_webdav_dialog.h"
#include "tool/tasks/detach_logged.h"
#include "widget/dialog/text_input_dialog.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The name dialog closes either way; a made snapshot recounts the folder.
QCoro::Task<bool> submitSnapshot(QPointer<DataBackupPage> page, QString name)
{
    if (!page)
        co_return true;
    auto making = page->vm()->createSnapshot(name);
    const bool made = co_await std::move(making);
    // The page is tested again, as it may have been destroyed while the snapshot was being made.
    if (made && page)
        page->refreshSnapshotDir();
    co_return true;
}

} // namespace

WriteDataBackupDialog::WriteDataBackupDialog(
    std::function<DataBackupPageVm *()> makePageVm, BackupFilesPage::MakeVm makeFilesVm, QWidget *parent)
    : BaseDialog(panelOptions(), parent)
    , _makePageVm(std::move(makePageVm))
    , _makeFilesVm(std::move(makeFilesVm))
{ }

WriteDataBackupDialog::~WriteDataBackupDialog()
{
    // Done here, while this class's members and overrides still exist; in a base destructor they
    // would be gone.
    disposeState();
}

DialogOptions WriteDataBackupDialog::panelOptions()
{
    DialogOptions options = DialogOptions::ofWidth(panelWidth);
    options.alignment = Qt::AlignRight | Qt::AlignVCenter;
    options.borderRadius = 0;
    options.barrierColor = QColor(Qt::transparent);
    return options;
}

void WriteDataBackupDialog::showPanel()
{
    auto *dialog = new WriteDataBackupDialog;
    detachLogged(dialog->show(), QStringLiteral("WriteDataBackupDialog.show"));
}

QWidget *WriteDataBackupDialog::createChild()
{
    auto *container = new QWidget;
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    _route = new QStackedWidget(container);
    column->addWidget(_route);
    _page = new DataBackupPage([this] { openFiles(); }, _makePageVm, _route);
    connect(_page, &DataBackupPage::createRequested, this, &WriteDataBackupDialog::askSnapshotName);
    connect(_page, &DataBackupPage::webdavRequested, this, &WriteDataBackupDialog::editWebdav);
    _route->addWidget(_page);
    // Started only once its signals are connected and it stands in the stack.
    _page->start();
    return container;
}

void WriteDataBackupDialog::openFiles()
{
    if (_files)
        _files->deleteLater();
    _files = new BackupFilesPage(_makeFilesVm, _route);
    connect(_files, &BackupFilesPage::closed, this, &WriteDataBackupDialog::closeFiles);
    _route->addWidget(_files);
    _route->setCurrentWidget(_files);
}

void WriteDataBackupDialog::closeFiles()
{
    _route->setCurrentWidget(_page);
    if (_files) {
        _route->removeWidget(_files);
        // The call may come from this page's own closed signal, so deletion waits for the event
        // loop instead of destroying the sender in the middle of its emit.
        _files->deleteLater();
        _files = nullptr;
    }
    // Files may have been deleted, imported or cleared there.
    _page->refreshSnapshotDir();
}

void WriteDataBackupDialog::askSnapshotName()
{
    QPointer<DataBackupPage> page(_page);
    TextInputDialog::Content content;
    content.title = QStringLiteral("创建快照");
    content.hint = QStringLiteral("点此输入快照名称");
    content.maxLength = DataBackupPageVm::snapshotNameLimit;
    content.onSubmit = [page](QString name) { return submitSnapshot(page, std::move(name)); };
    auto *dialog = new TextInputDialog(std::move(content));
    detachLogged(dialog->show(), QStringLiteral("WriteDataBackupDialog.createSnapshot"));
}

void WriteDataBackupDialog::editWebdav()
{
    QPointer<DataBackupPage> page(_page);
    // Captures nothing and takes the page as a parameter: parameters are copied into the coroutine
    // frame, while captures would die with this local lambda as soon as editWebdav returns.
    auto edit = [](QPointer<DataBackupPage> target) -> QCoro::Task<void> {
        if (!target)
            co_return;
        auto *dialog = new EditWebdavDialog(target->vm());
        auto showing = dialog->show();
        co_await std::move(showing);
        if (target)
            target->vm()->setState();
    };
    detachLogged(edit(page), QStringLiteral("WriteDataBackupDialog.editWebdav"));
}
