#pragma once

#include <QString>
#include <QStringList>

// The documents of which a package brought a value this device could not rebuild (its patch did not
// fit the base copy here): one cid a line in the file "repair" of the user's folder, until their
// values were taken whole from the cloud's history.
class RepairList
{
public:
    static QStringList read(const QString &file);
    // Adds the cids not listed yet.
    static void add(const QString &file, const QStringList &cids);
    // Removes the cids; the file goes when none is left.
    static void remove(const QString &file, const QStringList &cids);

private:
    static void write(const QString &file, const QStringList &cids);
};
