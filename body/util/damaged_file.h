#pragma once

#include <QString>
#include <QStringList>

// A file the program cannot use any more (it does not parse, a key of the wrong size, a database
// that fails its check) is never replaced in place: it moves aside under a name of its own, beside
// it, where it stays for whoever can still get something out of it.
namespace DamagedFile {

// Renames `path` to "<path>.corrupt", or ".corrupt.1" and so on when an earlier copy holds that name
// (an earlier copy may be the one the author needs), and each companion "<path><suffix>" that exists
// to the same new name with that suffix (a database's "-wal" goes with it, so the two still open as
// one). `path` may be a folder. Never replaces an existing file. Returns the new name of `path`, or
// an empty text when it could not be moved.
QString keepAside(const QString &path, const QStringList &companionSuffixes = {});

} // namespace DamagedFile
