#pragma once

#include <QString>

// Qt's own texts (the file dialogs, the text fields' context menu, the standard buttons) in Chinese,
// from the toolkit's catalogue of the system (Debian's qt6-translations-l10n). Without the catalogue
// they stay in English and the start goes on.
class QtTranslations
{
public:
    // Installs the catalogue from `folder` (the toolkit's translations folder when empty); false when
    // it is not there or does not load. A second install replaces the first.
    static bool install(const QString &folder = QString());
    // Takes the installed catalogue out again.
    static void remove();
};
