/*
 * Puts a single room-number input box in a StandardDialog and leaves the search itself to the view
 * model: confirming goes through onConfirm(), and callers reach the model through vm().
 */
#pragma once

#include "desktop/page/race/hall/vm/spelling_search_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class InputBox;

// "搜索房间": a five-digit room number; the dialog closes once the search leads on.
class SpellingSearchDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit SpellingSearchDialog(QWidget *parent = nullptr);
    ~SpellingSearchDialog() override;

    SpellingSearchDialogVm *vm() const { return typedVm<SpellingSearchDialogVm>(); }
    InputBox *roomNoBox() const { return _roomNo; }
    void onConfirm() override;

protected:
    // The three overrides and vm() must name one class, so change them together.
    BaseViewModel *createVM() override { return new SpellingSearchDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingSearchDialogVm); }
    const char *vmTypeName() const override { return "SpellingSearchDialogVm"; }
    QWidget *createBody() override;
    bool initConfirm() override { return false; }

private:
    // Null until assigned.
    InputBox *_roomNo = nullptr;
};
