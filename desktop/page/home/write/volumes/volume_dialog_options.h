#pragma once

#include "widget/dialog/base_dialog.h"

// The volume and chapter dialogs are 384 pixels wide.
inline DialogOptions volumeDialogOptions()
{
    return DialogOptions::ofWidth(384);
}
