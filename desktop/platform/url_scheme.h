#pragma once

#include <QCoroTask>
#include <QString>

// Registers the program for links of a URL scheme for the current user. On Linux: a desktop entry
// in the user's applications folder that handles x-scheme-handler/<scheme>, made the default through
// xdg-mime. On Windows: Software\Classes\<scheme> under the current user.
class UrlScheme
{
public:
    // Fails with AppException when the registration could not be written.
    static QCoro::Task<> registerScheme(QString scheme);

    // The desktop entry text for the program at `program` (Linux).
    static QString desktopEntry(const QString &scheme, const QString &program);
    // A path quoted for the Exec key of a desktop entry.
    static QString quoteExec(const QString &path);
    // The file the entry is written to.
    static QString desktopFilePath(const QString &scheme);
};
