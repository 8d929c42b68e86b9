#pragma once

#include "desktop/page/home/write/backup/vm/backup_files_vm.h"
#include "widget/page/base_state.h"

#include <functional>

class QLabel;
class QListWidget;

// One list of snapshot files (local folder or WebDAV share): name and time per row, each with the
// menu "导出", "恢复", "删除" (restoring and deleting ask first); "还没有备份过哦～" when empty.
class BackupFilesList : public StateOf<BackupFilesVm>
{
    Q_OBJECT

public:
    BackupFilesList(BackupFilesVm::Kind kind, std::function<BackupFilesVm *(BackupFilesVm::Kind)> makeVm = {},
        QWidget *parent = nullptr);
    ~BackupFilesList() override;

    void rebuild() override;
    QListWidget *list() const { return _list; }
    QLabel *emptyLabel() const { return _empty; }
    // The row's menu entries, in order.
    static QStringList menuEntries();
    void runMenuEntry(int row, const QString &entry);

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    BackupFilesVm::Kind _kind;
    std::function<BackupFilesVm *(BackupFilesVm::Kind)> _makeVm;
    QListWidget *_list = nullptr;
    QLabel *_empty = nullptr;
};
