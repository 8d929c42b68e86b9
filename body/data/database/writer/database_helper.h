#pragma once

#include <QDir>
#include <QString>

// Where the program's SQLite files live: the folder "db" under the data folder.
class DatabaseHelper
{
public:
    static QString appDatabasePath(const QString &dataDir, const QString &name)
    {
        return QDir(dataDir).filePath(QStringLiteral("db/") + name);
    }
};
