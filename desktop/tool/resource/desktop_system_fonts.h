#pragma once

#include "tool/resource/app_font_manager.h"

// The installed fonts as the platform's font database lists them, read once per process (fonts
// installed later appear after a restart), listed off the UI thread.
class DesktopSystemFonts : public SystemFonts
{
public:
    QCoro::Task<QList<FontInfo>> getFonts() override;

private:
    QStringList _names;
};
