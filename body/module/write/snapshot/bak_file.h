#pragma once

#include <QDateTime>
#include <QString>

// One snapshot file of a listing: a local file of the snapshot folder or a file of the WebDAV share.
struct BakFile
{
    QString name;
    QString size; // readable size text
    QString filepath; // local path, or the path on the share
    QDateTime modifyTime;
    bool isLocal = true;

    bool isWebdav() const { return !isLocal; }

    // Whether the name is a snapshot file's: it ends with ".bak" or ".bak.gz".
    static bool isBakName(const QString &name);
};
