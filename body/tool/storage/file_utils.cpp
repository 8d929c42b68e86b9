/*
 * Measures and empties folders, formats sizes and takes path names apart. The two disk walks are
 * plain recursive functions, each with a coroutine that runs it through runInBackground(). The
 * path functions work on text alone and build on each other: extension() on filename(), basename()
 * on both.
 */
#include "tool/storage/file_utils.h"

#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace FileUtils {

qint64 calDirSizeNow(const QString &path)
{
    const QFileInfo info(path);
    // Asked first because isFile() and isDir() follow links: a link back to a parent folder would
    // otherwise send the recursion round in circles.
    if (info.isSymLink())
        return 0;
    if (info.isFile())
        return info.size();
    if (!info.isDir())
        return 0;
    qint64 total = 0;
    const auto entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        total += calDirSizeNow(entry.filePath());
    return total;
}

QCoro::Task<qint64> calDirSize(QString path)
{
    auto job = [path] { return calDirSizeNow(path); };
    co_return co_await runInBackground(std::move(job));
}

void deleteDirectoryChildNow(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        throw AppException(QStringLiteral("文件夹不存在：") + folder);
    if (!dir.isReadable())
        throw AppException(QStringLiteral("无法读取文件夹：") + folder);
    // QDir::System lists broken links and sockets too; left out, they would stay behind and keep
    // rmdir() from removing their folder.
    const auto entries
        = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link to a folder takes the other branch: the link itself is removed and what it points
        // to keeps its contents.
        if (entry.isDir() && !entry.isSymLink()) {
            try {
                deleteDirectoryChildNow(entry.filePath());
            } catch (const AppException &) {
                continue; // a folder we cannot list stays
            }
            dir.rmdir(entry.fileName()); // fails (and is ignored) while something inside remains
        } else {
            QFile::remove(entry.filePath()); // a file in use stays
        }
    }
}

QCoro::Task<void> deleteDirectoryChild(QString folder)
{
    auto job = [folder] { deleteDirectoryChildNow(folder); };
    co_await runInBackground(std::move(job));
}

QString parseFileSize(qint64 bytes)
{
    static const char *const units[] = {"K", "M", "G", "T", "P"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    qint64 unit = 1024;
    int index = 0;
    // 1572864 bytes pass once, to unit 1048576 and index 1, and give "1.5 M". The limit of 4 keeps
    // the index inside the table.
    while (index < 4 && bytes >= unit * 1024) {
        unit *= 1024;
        ++index;
    }
    const QString suffix = QLatin1Char(' ') + QLatin1String(units[index]);
    // Exact multiples have no decimals: 2048 gives "2 K", but 2049 gives "2.0 K".
    if (bytes % unit == 0)
        return QString::number(bytes / unit) + suffix;
    return QString::number(double(bytes) / double(unit), 'f', 1) + suffix;
}

QString filenameSafety(const QString &text)
{
    static const QString unsafe = QStringLiteral(".#%&*|\\:\"<>?/");
    // Spaces inside stay and dots go, an extension's too: " a b.txt " becomes "a b_txt".
    QString result = text.trimmed();
    for (QChar &c : result) {
        if (unsafe.contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

std::optional<QString> filenameSafety(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return filenameSafety(*text);
}

QString filename(const QString &path)
{
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extension(const QString &path)
{
    const QString name = filename(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // -1 is no dot, 0 a leading one as in ".profile"; "a.tar.gz" gives ".gz".
    if (dot <= 0)
        return {};
    return name.mid(dot);
}

QString basename(const QString &path)
{
    const QString name = filename(path);
    return name.left(name.size() - extension(path).size());
}

} // namespace FileUtils
