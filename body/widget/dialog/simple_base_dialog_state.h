#pragma once

#include "page/base_view_model.h"
#include "widget/dialog/base_dialog.h"

// A dialog whose view model is a SimpleViewModel over a plain BaseModel, with no network
// listening; for dialogs that need the screen tools but no logic of their own.
class SimpleBaseDialogState : public BaseDialog
{
    Q_OBJECT

public:
    using BaseDialog::BaseDialog;
    SimpleViewModel *vm() const { return typedVm<SimpleViewModel>(); }

protected:
    BaseViewModel *createVM() override;
    std::type_index vmType() const override { return typeid(SimpleViewModel); }
    const char *vmTypeName() const override { return SimpleViewModel::staticMetaObject.className(); }
};
