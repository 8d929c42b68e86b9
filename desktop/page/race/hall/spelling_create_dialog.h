/*
 * Declares the create dialog, which ties a set of input widgets to a SpellingCreateDialogVm
 * holding the form. The constructor keeps only the membership level; createBody makes the widgets
 * and initState connects them to the view model.
 */
#pragma once

#include "desktop/page/race/hall/vm/spelling_create_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class InputBox;
class QCheckBox;
class SelectedBtn;

// "创建房间": race type, target, room size, name, intro, password and automatic start; "创建" runs
// the checks and creates the room through the race home.
class SpellingCreateDialog : public StandardDialog
{
    Q_OBJECT

public:
    // The account's membership level when none is given.
    explicit SpellingCreateDialog(std::optional<VipType> vip = {}, QWidget *parent = nullptr);
    ~SpellingCreateDialog() override;

    SpellingCreateDialogVm *vm() const { return typedVm<SpellingCreateDialogVm>(); }
    void onConfirm() override;

    // This and the accessors below return null until createBody has run.
    SelectedBtn *wordButton() const { return _word; }
    SelectedBtn *timeButton() const { return _time; }
    InputBox *conditionBox() const { return _condition; }
    InputBox *maxPlayerBox() const { return _maxPlayer; }
    InputBox *nameBox() const { return _name; }
    InputBox *introBox() const { return _intro; }
    InputBox *passwordBox() const { return _password; }
    InputBox *autoStartBox() const { return _autoStart; }
    QCheckBox *repeatBox() const { return _repeat; }

protected:
    // Reads _vip, so it can only run once the constructor has set it. The class made here must
    // match the one named by vm(), vmType and vmTypeName.
    BaseViewModel *createVM() override { return new SpellingCreateDialogVm(_vip); }
    std::type_index vmType() const override { return typeid(SpellingCreateDialogVm); }
    const char *vmTypeName() const override { return "SpellingCreateDialogVm"; }
    QWidget *createBody() override;
    // Confirming starts switched off; each edit then sets it from checkCreatable.
    bool initConfirm() override { return false; }
    void initState() override;

private:
    void refresh();

    std::optional<VipType> _vip;
    SelectedBtn *_word = nullptr;
    SelectedBtn *_time = nullptr;
    InputBox *_condition = nullptr;
    InputBox *_maxPlayer = nullptr;
    InputBox *_name = nullptr;
    InputBox *_intro = nullptr;
    InputBox *_password = nullptr;
    InputBox *_autoStart = nullptr;
    QCheckBox *_repeat = nullptr;
};
