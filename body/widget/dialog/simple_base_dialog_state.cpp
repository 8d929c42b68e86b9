/*
 * Gives the dialog its view model, over a new model for each call.
 */
#include "widget/dialog/simple_base_dialog_state.h"

#include "page/base_model.h"

BaseViewModel *SimpleBaseDialogState::createVM()
{
    return new SimpleViewModel(new BaseModel, false);
}
