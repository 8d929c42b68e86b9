#include "desktop/page/home/write/backup/backup_files_list.h"

#include "tool/storage/file_share.h"
#include "tool/tasks/detach_logged.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

BackupFilesList::BackupFilesList(
    BackupFilesVm::Kind kind, std::function<BackupFilesVm *(BackupFilesVm::Kind)> makeVm, QWidget *parent)
    : StateOf<BackupFilesVm>(parent)
    , _kind(kind)
    , _makeVm(std::move(makeVm))
{ }

BackupFilesList::~BackupFilesList()
{
    disposeState();
}

BaseViewModel *BackupFilesList::createVM()
{
    return _makeVm ? _makeVm(_kind) : new BackupFilesVm(_kind);
}

QStringList BackupFilesList::menuEntries()
{
    return {QStringLiteral("导出"), QStringLiteral("恢复"), QStringLiteral("删除")};
}

void BackupFilesList::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _list = new QListWidget(this);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _empty = new QLabel(QStringLiteral("还没有备份过哦～"), this);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_list, 1);
    column->addWidget(_empty, 1);
    auto showMenu = [this](const QPoint &at) {
        const int row = _list->row(_list->itemAt(at));
        if (row < 0)
            return;
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &entry : menuEntries())
            menu->addAction(entry, this, [this, row, entry] { runMenuEntry(row, entry); });
        menu->popup(_list->viewport()->mapToGlobal(at));
    };
    connect(_list, &QListWidget::customContextMenuRequested, this, showMenu);
    rebuild();
}

void BackupFilesList::runMenuEntry(int row, const QString &entry)
{
    if (row < 0 || row >= vm()->files().size())
        return;
    const BakFile file = vm()->files().at(row);
    if (entry == QStringLiteral("导出")) {
        auto save = [](QString title, QString path, QString) -> QCoro::Task<void> {
            auto sharing = FileShare::share(title, path);
            co_await std::move(sharing);
        };
        detachLogged(vm()->exportFile(file, save), QStringLiteral("BackupFilesList.export"));
    } else if (entry == QStringLiteral("恢复")) {
        detachLogged(vm()->recover(file), QStringLiteral("BackupFilesList.recover"));
    } else if (entry == QStringLiteral("删除")) {
        detachLogged(vm()->remove(file), QStringLiteral("BackupFilesList.delete"));
    }
}

void BackupFilesList::rebuild()
{
    BaseState::rebuild();
    if (!_list || !vm())
        return;
    _list->clear();
    for (const BakFile &file : vm()->files())
        _list->addItem(file.name + QLatin1Char('\n') + BackupFilesVm::timeText(file.modifyTime));
    _list->setVisible(!vm()->files().isEmpty());
    _empty->setVisible(vm()->files().isEmpty());
}
