#pragma once

#include "desktop/page/home/write/backup/vm/backup_files_vm.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BackupFilesList;
class QPushButton;
class QToolButton;

// The snapshot list: the tabs "本地备份" and "网盘备份", each a list made when its tab is shown;
// the local tab's menu "导入备份文件" and "清空本地备份"; the back button returns to the backup page.
class BackupFilesPage : public QWidget
{
    Q_OBJECT

public:
    using MakeVm = std::function<BackupFilesVm *(BackupFilesVm::Kind)>;
    explicit BackupFilesPage(MakeVm makeVm = {}, QWidget *parent = nullptr);

    void selectTab(int index);
    int tab() const { return _tab; }
    BackupFilesList *currentList() const;
    QToolButton *moreButton() const { return _more; }
    QPushButton *backButton() const { return _back; }
    QList<QPushButton *> tabButtons() const { return _tabs; }

    // The local tab's menu entries.
    static QStringList moreEntries();
    void runMoreEntry(const QString &entry);

signals:
    void closed();

private:
    MakeVm _makeVm;
    int _tab = -1;
    QPushButton *_back = nullptr;
    QList<QPushButton *> _tabs;
    QToolButton *_more = nullptr;
    QPointer<BackupFilesList> _list;
};
