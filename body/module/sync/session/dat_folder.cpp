/*
 * Lists the folder once, keeps a single whole package and deletes the rest, subfolders included.
 */
#include "module/sync/session/dat_folder.h"

#include <QDir>
#include <QFile>

void DatFolder::clean(const QString &datPath)
{
    const QString suffix = QStringLiteral(".intact");
    QDir folder(datPath);
    QString newest;
    qint64 newestSequence = -1;
    QStringList doomed;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = entry.fileName();
        bool whole = false;
        // A name like "abc.intact" leaves whole false and is deleted too.
        const qint64 sequence = name.endsWith(suffix) ? name.chopped(suffix.size()).toLongLong(&whole) : -1;
        if (!whole || entry.isDir()) {
            doomed << entry.absoluteFilePath();
        } else if (sequence > newestSequence) {
            // Name order puts "10.intact" before "9.intact", so sequences are compared as numbers;
            // a beaten candidate joins the doomed.
            if (!newest.isEmpty())
                doomed << newest;
            newest = entry.absoluteFilePath();
            newestSequence = sequence;
        } else {
            doomed << entry.absoluteFilePath();
        }
    }
    for (const QString &path : std::as_const(doomed)) {
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
