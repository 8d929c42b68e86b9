#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a sound pack archive: a zip whose entries are deflated and, with a password, encrypted the
// way packs are read. Entries ending with "/" are folders. False when the file cannot be written.
bool writePackArchive(
    const QString &path, const QList<QPair<QString, QByteArray>> &entries, const QByteArray &password);
