#pragma once

#include "desktop/page/home/write/backup/backup_files_page.h"
#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "widget/dialog/base_dialog.h"

#include <functional>

class DataBackupPage;
class QStackedWidget;

// The writing page's data-backup panel at the right edge of the window (487 wide, square corners,
// transparent barrier). Its body holds the backup page and the snapshot list, one at a time.
class WriteDataBackupDialog : public BaseDialog
{
    Q_OBJECT

public:
    // The view models are made by `makePageVm` and `makeFilesVm` (the program's services when empty).
    explicit WriteDataBackupDialog(std::function<DataBackupPageVm *()> makePageVm = {},
        BackupFilesPage::MakeVm makeFilesVm = {}, QWidget *parent = nullptr);
    ~WriteDataBackupDialog() override;

    static constexpr int panelWidth = 487;
    static DialogOptions panelOptions();
    // Opens the panel without waiting for it.
    static void showPanel();

    DataBackupPage *page() const { return _page; }
    BackupFilesPage *filesPage() const { return _files; }
    QStackedWidget *route() const { return _route; }

    void openFiles();
    void closeFiles();
    // "创建快照": the name dialog, then the snapshot.
    void askSnapshotName();
    void editWebdav();

protected:
    QWidget *createChild() override;

private:
    std::function<DataBackupPageVm *()> _makePageVm;
    BackupFilesPage::MakeVm _makeFilesVm;
    QStackedWidget *_route = nullptr;
    DataBackupPage *_page = nullptr;
    BackupFilesPage *_files = nullptr;
};
