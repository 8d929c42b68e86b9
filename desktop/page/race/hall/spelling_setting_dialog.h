/*
 * Declares a dialog around one checkbox whose state mirrors an optional setting in the view model.
 * The body is built once and then only shown, hidden or updated by refresh().
 */
#pragma once

#include "desktop/page/race/hall/vm/spelling_setting_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class QCheckBox;

// "偏好设置": "拼字结束后自动离开房间", as the service holds it.
class SpellingSettingDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit SpellingSettingDialog(QWidget *parent = nullptr);
    ~SpellingSettingDialog() override;

    SpellingSettingDialogVm *vm() const { return typedVm<SpellingSettingDialogVm>(); }
    // None until the setting is loaded.
    QCheckBox *autoLeaveBox() const { return _autoLeave; }

protected:
    // createVM(), vmType(), vmTypeName() and vm() must agree on the class.
    BaseViewModel *createVM() override { return new SpellingSettingDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingSettingDialogVm); }
    const char *vmTypeName() const override { return "SpellingSettingDialogVm"; }
    QWidget *createBody() override;
    void initState() override;

private:
    void refresh();

    // Hidden as a whole while the model has no setting.
    QWidget *_body = nullptr;
    QCheckBox *_autoLeave = nullptr;
};
