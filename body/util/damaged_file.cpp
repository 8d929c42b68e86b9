#include "util/damaged_file.h"

#include <QDir>
#include <QFileInfo>

namespace DamagedFile {

QString keepAside(const QString &path, const QStringList &companionSuffixes)
{
    const QString base = path + QStringLiteral(".corrupt");
    for (int n = 0; n < 10000; ++n) {
        const QString aside = n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
        bool taken = QFileInfo::exists(aside);
        for (const QString &suffix : companionSuffixes)
            taken = taken || QFileInfo::exists(aside + suffix);
        if (taken)
            continue;
        // A rename in the same folder (a folder too), never a copy; the name was checked free above.
        if (!QDir().rename(path, aside))
            return {};
        for (const QString &suffix : companionSuffixes) {
            if (QFileInfo::exists(path + suffix))
                QDir().rename(path + suffix, aside + suffix);
        }
        return aside;
    }
    return {};
}

} // namespace DamagedFile
