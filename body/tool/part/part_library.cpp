/*
 * Finds a part library in the candidate folders, checks that its build id equals this program's,
 * and caches the object its entry function returns. Success and failure are both remembered by
 * library name for the rest of the run, so a missing part is searched for and logged once, while
 * later requests throw straight away.
 */
#include "part_library.h"

#include "tool/config/app_config.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSet>

namespace {

using PartEntryFunction = void *(*)();
using PartBuildFunction = const char *(*)();

// The program's own folder comes first and wins when both hold a usable library.
QStringList partFolders()
{
    QStringList folders {QCoreApplication::applicationDirPath()};
#ifdef CORVANE_PART_DIR
    const QString built = QStringLiteral(CORVANE_PART_DIR);
    if (!folders.contains(built))
        folders << built;
#endif
    return folders;
}

} // namespace

QString PartLibrary::missingText(const QString &part)
{
    return QStringLiteral("%1组件缺失，无法使用，请重新安装墨岚创作").arg(part);
}

void *PartLibrary::resolve(const QString &name, const QString &part)
{
    static QMutex lock;
    static QHash<QString, void *> entries;
    static QSet<QString> missing; // tried once and logged: not searched for again this run
    // Held through loading and the entry call, so two threads asking for one part get the same
    // object. The mutex is not recursive: a part's entry function must not ask for another part
    // through here.
    const QMutexLocker locked(&lock);
    if (void *found = entries.value(name))
        return found;
    if (missing.contains(name))
        throw AppException(missingText(part));
    QStringList failures;
    for (const QString &folder : partFolders()) {
        // Destroying this QLibrary at the end of the round does not unload the library, so the
        // cached object stays valid.
        QLibrary library(QDir(folder).filePath(name));
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        // The entry object is of this build's interface only when the part is of this build: one
        // left from another build (or from before parts carried their build) is not used.
        const auto build = reinterpret_cast<PartBuildFunction>(library.resolve("corvane_part_build"));
        // Left empty when the library does not export its build id, which then counts as another
        // build and shows as "none" in the log.
        const QString theirs = build ? QString::fromUtf8(build()) : QString();
        if (theirs != AppConfig::buildId()) {
            failures << QStringLiteral("%1 is of another build (%2, this one %3)")
                            .arg(library.fileName(), theirs.isEmpty() ? QStringLiteral("none") : theirs,
                                AppConfig::buildId());
            continue;
        }
        auto function = reinterpret_cast<PartEntryFunction>(library.resolve("corvane_part_entry"));
        void *made = function ? function() : nullptr;
        if (!made) {
            failures << QStringLiteral("%1 has no entry").arg(library.fileName());
            continue;
        }
        entries.insert(name, made);
        return made;
    }
    CommonLog::logError(QStringLiteral("PartLibrary: %1 could not be loaded: %2")
                            .arg(name, failures.join(QStringLiteral("; "))));
    missing.insert(name);
    throw AppException(missingText(part));
}
