#include "desktop/tool/resource/desktop_system_fonts.h"

#include "tool/tasks/background.h"

#include <QFontDatabase>

QCoro::Task<QList<FontInfo>> DesktopSystemFonts::getFonts()
{
    if (_names.isEmpty()) {
        // The first listing reads every installed font file: on a pool thread (the font database is
        // safe to use from any thread).
        auto listing = [] { return AppFontManager::sortSystemFontNames(QFontDatabase::families()); };
        const QStringList names = co_await runInBackground(std::move(listing));
        _names = names;
    }
    QList<FontInfo> fonts;
    for (const QString &name : std::as_const(_names))
        fonts.append({name, name});
    co_return fonts;
}
