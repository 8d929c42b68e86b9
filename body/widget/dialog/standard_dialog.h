#pragma once

#include "widget/dialog/base_dialog.h"
#include "widget/display/themed_text.h"

class CloseBtn;
class ModalBtn;
class OutlineBtn;

// What a standard dialog adds: the captions of its two buttons ("" removes a button; no cancel
// button turns on Space/Enter confirmation), where the row sits, whether the close button shows, and
// the colour of the enabled confirm button.
struct StandardDialogOptions
{
    QString btnCancel = QStringLiteral("取消");
    QString btnConfirm = QStringLiteral("确定");
    Qt::Alignment btnAlignment = Qt::AlignRight | Qt::AlignBottom;
    // None: dismissible with a close button; false: no close button, barrier and Escape ignored.
    std::optional<bool> barrierDismissible = std::nullopt;
    // Asked at each paint: a colour of the theme follows a switch.
    ThemeColour confirmColor = std::nullopt;
};

// A panel with a close button, a body and a row of a cancel and a confirm button.
class StandardDialog : public BaseDialog
{
    Q_OBJECT

public:
    StandardDialog(
        StandardDialogOptions standard = {}, DialogOptions options = {}, QWidget *parent = nullptr);

    const StandardDialogOptions &standardOptions() const { return _standard; }

    virtual void onConfirm() { dismiss(); }
    virtual void onCancel() { dismiss(); }
    virtual void onClose() { dismiss(); }

    void toggleConfirm(bool enabled);
    bool confirmEnabled() const;

    CloseBtn *closeButton() const { return _close; }
    OutlineBtn *cancelButton() const { return _cancel; }
    ModalBtn *confirmButton() const { return _confirm; }

protected:
    virtual QWidget *createBody();
    virtual bool initConfirm() { return true; }
    QWidget *createChild() override;
    void keyPressEvent(QKeyEvent *event) override;
    void applyTheme() override;

private:
    static DialogOptions merged(const StandardDialogOptions &standard, DialogOptions options);

    StandardDialogOptions _standard;
    std::optional<bool> _confirmEnable;
    CloseBtn *_close = nullptr;
    OutlineBtn *_cancel = nullptr;
    ModalBtn *_confirm = nullptr;
};
