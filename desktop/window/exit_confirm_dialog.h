#pragma once

#include "widget/dialog/standard_dialog.h"

class AppCheckboxText;

// Asks before exiting; "不再提示" stores `ExitConfirm` = false at once (unticking removes the key).
class ExitConfirmDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit ExitConfirmDialog(QWidget *parent = nullptr);

    void onConfirm() override { dismiss(true); }
    void onCancel() override { dismiss(false); }
    AppCheckboxText *checkbox() const { return _checkbox; }

    static bool exitConfirm();

protected:
    QWidget *createBody() override;

private:
    void toggle(bool noMore);
    AppCheckboxText *_checkbox = nullptr;
};
