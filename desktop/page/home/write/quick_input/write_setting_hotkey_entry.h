#pragma once

#include <QCoroTask>

// Opens the write-setting dialog on its hotkey tab, where the quick-input modifier is chosen;
// completes when the dialog has closed.
QCoro::Task<> openWriteSettingOnHotkeys();
