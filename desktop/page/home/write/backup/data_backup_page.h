#pragma once

#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "widget/page/base_state.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "数据备份": the draft-store copy, the snapshot folder with its used space, "创建快照", the snapshot
// list, the automatic interval, keeping the newest 20 and the WebDAV line.
class DataBackupPage : public StateOf<DataBackupPageVm>
{
    Q_OBJECT

public:
    // `openFiles` shows the snapshot list; `makeVm` makes the view model (the program's services
    // when empty).
    DataBackupPage(std::function<void()> openFiles, std::function<DataBackupPageVm *()> makeVm = {},
        QWidget *parent = nullptr);
    ~DataBackupPage() override;

    // The WebDAV line of a stored account whose password has to be entered again.
    static const QString webdavPasswordMissingText;

    void rebuild() override;
    // Counts the snapshot folder again.
    void refreshSnapshotDir();

    QCheckBox *storeBox() const { return _storeBox; }
    QLabel *storeDirLabel() const { return _storeDir; }
    QLabel *snapshotDirLabel() const { return _snapshotDir; }
    QLabel *snapshotSpaceLabel() const { return _snapshotSpace; }
    QCheckBox *autoBox() const { return _autoBox; }
    QComboBox *intervalBox() const { return _interval; }
    QCheckBox *keepRecentBox() const { return _keepRecent; }
    QLabel *webdavLabel() const { return _webdav; }
    QPushButton *createButton() const { return _create; }
    QPushButton *filesButton() const { return _files; }
    QPushButton *webdavButton() const { return _webdavButton; }
    QPushButton *tutorialButton() const { return _tutorial; }

signals:
    void webdavRequested();
    void createRequested();

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    void pickFolder(bool forSnapshots);

    std::function<void()> _openFiles;
    std::function<DataBackupPageVm *()> _makeVm;
    QString _countedFolder;
    quint64 _countJob = 0;
    QCheckBox *_storeBox = nullptr;
    QWidget *_storeRows = nullptr;
    QLabel *_storeDir = nullptr;
    QLabel *_storeSpace = nullptr;
    QLabel *_snapshotDir = nullptr;
    QLabel *_snapshotSpace = nullptr;
    QCheckBox *_autoBox = nullptr;
    QWidget *_intervalRow = nullptr;
    QComboBox *_interval = nullptr;
    QCheckBox *_keepRecent = nullptr;
    QLabel *_webdav = nullptr;
    QPushButton *_create = nullptr;
    QPushButton *_files = nullptr;
    QPushButton *_webdavButton = nullptr;
    QPushButton *_tutorial = nullptr;
    QList<QLabel *> _headings;
};
