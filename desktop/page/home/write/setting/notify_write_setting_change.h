#pragma once

// Asks the open writing page, if any, to rebuild from the stored settings.
void notifyWriteSettingChange();
