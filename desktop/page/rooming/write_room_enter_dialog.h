#pragma once

#include "desktop/page/rooming/vm/write_room_enter_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QPointer>

class ModalBtn;
class OutlineBtn;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

// Where a stay begins: the one-time guide, then the lock mode, the target and the deposit, and
// "进屋" after a confirmation.
class WriteRoomEnterDialog : public BaseDialog
{
    Q_OBJECT

public:
    // `room` is the room to enter; the program's writer service when no `api` is given.
    explicit WriteRoomEnterDialog(WriteRoom *room, WriterApi *api = nullptr, QWidget *parent = nullptr);
    ~WriteRoomEnterDialog() override;

    // The write room's entry (toolbar, plug-in tool, remaining-goal button): the locking dialog
    // during a stay, else the enter dialog for a signed-in, online user; both hold the program's
    // write room of the moment.
    static void show();

    WriteRoomEnterDialogVm *vm() const { return typedVm<WriteRoomEnterDialogVm>(); }
    QWidget *guidePage() const { return _guide; }
    QLineEdit *targetField() const { return _target; }
    QLineEdit *depositField() const { return _deposit; }
    QList<QRadioButton *> modeButtons() const { return _modes; }
    ModalBtn *enterButton() const { return _enter; }
    QLabel *unitLabel() const { return _unit; }
    // "进屋": the confirmation, then entering.
    QCoro::Task<void> entry();

protected:
    BaseViewModel *createVM() override { return new WriteRoomEnterDialogVm(_room, _api); }
    std::type_index vmType() const override { return typeid(WriteRoomEnterDialogVm); }
    const char *vmTypeName() const override { return "WriteRoomEnterDialogVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    QWidget *buildGuide();
    QWidget *buildConfig();
    void refresh();

    QPointer<WriteRoom> _room;
    WriterApi *_api;
    QStackedWidget *_pages = nullptr;
    QWidget *_guide = nullptr;
    QLineEdit *_target = nullptr;
    QLineEdit *_deposit = nullptr;
    QLabel *_unit = nullptr;
    QList<QRadioButton *> _modes;
    ModalBtn *_enter = nullptr;
    QString _accepted;
};
