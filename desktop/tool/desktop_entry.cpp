/*
 * Quotes a path in two layers, Exec quoting inside and string escaping outside, because a reader
 * undoes them in the opposite order.
 */
#include "desktop/tool/desktop_entry.h"

QString DesktopEntry::quoteExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopEntry::execValue(const QString &path)
{
    QString escaped = quoteExec(path);
    // Must follow the quoting: a single backslash in the path becomes two there and four here.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}
