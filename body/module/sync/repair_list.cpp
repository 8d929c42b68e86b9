/*
 * Keeps a list of cids in a text file. Adding and removing read the whole file, change the list in
 * memory and rewrite the file only if the length changed.
 */
#include "module/sync/repair_list.h"

#include "entity/sync/trash/document_path.h"
#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QFile>

QStringList RepairList::read(const QString &file)
{
    QFile in(file);
    // A file that cannot be opened, such as one not made yet, reads as an empty list.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList cids;
    for (const QByteArray &line : in.readAll().split('\n')) {
        // Trimming drops a carriage return; blank lines, malformed cids and repeats are skipped.
        const QString cid = QString::fromLatin1(line.trimmed());
        if (!cid.isEmpty() && DocumentPath::isCid(cid) && !cids.contains(cid))
            cids.append(cid);
    }
    return cids;
}

void RepairList::add(const QString &file, const QStringList &cids)
{
    QStringList listed = read(file);
    const qsizetype before = listed.size();
    for (const QString &cid : cids) {
        if (!listed.contains(cid))
            listed.append(cid);
    }
    if (listed.size() != before)
        write(file, listed);
}

void RepairList::remove(const QString &file, const QStringList &cids)
{
    QStringList listed = read(file);
    const qsizetype before = listed.size();
    for (const QString &cid : cids)
        listed.removeAll(cid);
    // Tested before the length, so a file without a valid cid is deleted too.
    if (listed.isEmpty()) {
        QFile::remove(file);
        return;
    }
    if (listed.size() != before)
        write(file, listed);
}

void RepairList::write(const QString &file, const QStringList &cids)
{
    const QString failure = SafeSave::write(file, cids.join(QLatin1Char('\n')).toLatin1());
    // SafeSave::write reports failure as non-empty text.
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("无法写入文件：") + failure);
}
