/*
 * Declares the form with which a room's owner changes its settings. The model holds the edited
 * values, the widgets show them, and refresh() leads from the model back to the widgets.
 * Confirming turns the model's state into changes to the room.
 */
#pragma once

#include "desktop/page/race/room/vm/spelling_modify_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

#include <memory>

class ModalBtn;
class QCheckBox;
class QLineEdit;
class SpellingRoom;

// The owner's changes to the room between races: target, name, introduction, password and the
// automatic start with its repeat.
class SpellingModifyDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit SpellingModifyDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingModifyDialog() override;

    SpellingModifyDialogVm &model() { return _model; }
    // This and the other widget getters return null until createBody has run.
    QLineEdit *conditionField() const { return _condition; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *introField() const { return _intro; }
    QLineEdit *passwordField() const { return _password; }
    QLineEdit *autoStartField() const { return _autoStart; }
    QCheckBox *repeatBox() const { return _repeat; }
    ModalBtn *resetButton() const { return _reset; }

    void onConfirm() override;

protected:
    QWidget *createBody() override;
    bool initConfirm() override { return _model.confirmEnabled(); }

private:
    // To be called after each change to the model, since the model does not update the widgets by
    // itself.
    void refresh();

    // Must stay declared before _model, whose initialiser reads it.
    std::shared_ptr<SpellingRoom> _room;
    SpellingModifyDialogVm _model;
    QLineEdit *_condition = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_intro = nullptr;
    QLineEdit *_password = nullptr;
    QLineEdit *_autoStart = nullptr;
    QCheckBox *_repeat = nullptr;
    ModalBtn *_reset = nullptr;
};
