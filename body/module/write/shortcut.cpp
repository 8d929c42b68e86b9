/*
 * Compares, hashes and prints a toolbar slot by its feature alone, so lastData takes no part.
 */
#include "module/write/shortcut.h"

bool Shortcut::operator==(const Shortcut &other) const
{
    // Two null features match here; a single null fails below.
    if (feature == other.feature)
        return true;
    return feature && other.feature && *feature == *other.feature;
}

size_t qHash(const Shortcut &shortcut, size_t seed)
{
    return shortcut.feature ? qHash(shortcut.feature->id, seed) : seed;
}

QString toString(const Shortcut &shortcut)
{
    return QStringLiteral("Shortcut{feature: ")
        + (shortcut.feature ? toString(*shortcut.feature) : QStringLiteral("null")) + QLatin1Char('}');
}
