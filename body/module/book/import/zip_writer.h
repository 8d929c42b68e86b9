#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a zip archive (deflated entries) to a temporary file next to the target and renames it
// over the target once complete.
class ZipWriter
{
public:
    // Entries as (name inside the archive, bytes).
    static void write(const QString &target, const QList<QPair<QString, QByteArray>> &entries);
};
