#pragma once

#include "desktop/page/home/write/space/vm/sync_cloud_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QPointer>

class AppSyncBtn;
class ChapterConflictDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Scheduler;
class SyncManager;

// "同步空间": the upload mode, the cloud space, the cloud sequence and what still waits for upload;
// a chapter in a multi-device conflict opens the chapter conflict dialog. While it is open the
// floating sync indicator is hidden.
class SyncCloudDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int width = 653;
    static constexpr int height = 528;
    static constexpr int rowHeight = 88;

    explicit SyncCloudDialog(SyncManager &manager, Scheduler *scheduler = nullptr, QWidget *parent = nullptr);
    ~SyncCloudDialog() override;

    // The program's opener: the offline guest gets the toast "当前是单机模式，不能进行云同步"; otherwise
    // the dialog shows (one at a time) and the task completes when it closes.
    static QCoro::Task<> showDialog();

    SyncCloudDialogVm *vm() const { return typedVm<SyncCloudDialogVm>(); }

    // The upload-mode switch (hidden until the mode is known).
    QPushButton *switchButton() const { return _switch; }
    QLabel *spaceTitle() const { return _spaceTitle; }
    QLabel *spaceUsage() const { return _spaceUsage; }
    QProgressBar *spaceBar() const { return _spaceBar; }
    QLabel *sequence() const { return _sequence; }
    QPushButton *upgradeButton() const { return _upgrade; }
    QPushButton *exchangeButton() const { return _exchange; }
    QPushButton *helpButton() const { return _help; }
    AppSyncBtn *syncButton() const { return _sync; }
    // The rows of the waiting list, each "name|detail|state" ("" state for rows that are not chapters).
    QStringList rowTexts() const;
    // Clicks the row: a chapter in conflict opens its conflict dialog; other rows do nothing.
    void clickRow(int index);
    bool emptyShown() const;

protected:
    BaseViewModel *createVM() override { return new SyncCloudDialogVm(_manager, _scheduler); }
    std::type_index vmType() const override { return typeid(SyncCloudDialogVm); }
    const char *vmTypeName() const override { return "SyncCloudDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    void showValues();
    void buildRows();
    QWidget *buildRow(const SyncCloudItemVo &item);

    SyncManager &_manager;
    Scheduler *_scheduler;
    AppSyncBtn *_sync = nullptr;
    QPushButton *_help = nullptr;
    QPushButton *_switch = nullptr;
    QWidget *_card = nullptr;
    QLabel *_spaceTitle = nullptr;
    QLabel *_spaceUsage = nullptr;
    QProgressBar *_spaceBar = nullptr;
    QLabel *_sequence = nullptr;
    QPushButton *_upgrade = nullptr;
    QPushButton *_exchange = nullptr;
    // The conflict dialog a row opened, while it is open.
    QPointer<ChapterConflictDialog> _conflict;
    QStackedWidget *_list = nullptr;
    QLabel *_empty = nullptr;
    QVBoxLayout *_rows = nullptr;
    QList<SyncCloudItemVo> _shownItems;
    QList<QWidget *> _rowWidgets;
};
