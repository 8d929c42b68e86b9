#pragma once

#include "widget/dialog/base_dialog.h"

// The volume and chapter dialogs are 384 pixels wide.
inline DialogOptions volumeDialogOptions()
{
    DialogOptions options;
    options.maxWidth = 384;
    options.minWidth = 384;
    return options;
}
