#include "desktop/tool/resource/desktop_system_fonts.h"

#include <QFontDatabase>

QCoro::Task<QList<FontInfo>> DesktopSystemFonts::getFonts()
{
    if (_names.isEmpty())
        _names = AppFontManager::sortSystemFontNames(QFontDatabase::families());
    QList<FontInfo> fonts;
    for (const QString &name : _names)
        fonts.append({name, name});
    co_return fonts;
}
