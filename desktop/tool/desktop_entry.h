#pragma once

#include <QString>

// Desktop entry files (freedesktop.org): the quoting of their Exec key.
class DesktopEntry
{
public:
    // A path quoted for the Exec key: inside double quotes ", `, $ and \ are escaped with a
    // backslash and a literal % is doubled.
    static QString quoteExec(const QString &path);
    // The quoted path as written into the file, where the value is read as an escaped string first:
    // every backslash doubled.
    static QString execValue(const QString &path);
};
