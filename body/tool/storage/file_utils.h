#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Small file and path helpers shared by every subsystem.
namespace FileUtils {

// A file's length, a folder's total size (entries that are neither files nor folders count 0), or 0
// for a missing path.
QCoro::Task<qint64> calDirSize(QString path);
qint64 calDirSizeNow(const QString &path);

// Deletes everything inside the folder and keeps the folder. An entry that cannot be deleted (a file
// in use) stays, and so does the folder that holds it; a folder that cannot be listed fails.
QCoro::Task<void> deleteDirectoryChild(QString folder);
void deleteDirectoryChildNow(const QString &folder);

// "1023 B", "1 K", "1.5 M" … up to "P".
QString parseFileSize(qint64 bytes);

// The text trimmed with each of . # % & * | \ : " < > ? / replaced by "_"; none stays none.
std::optional<QString> filenameSafety(const std::optional<QString> &text);
QString filenameSafety(const QString &text);

// The last part of the path, extension included.
QString filename(const QString &path);
// The last part without its extension.
QString basename(const QString &path);
// The extension with its leading dot, or "" (a name that only begins with a dot has none).
QString extension(const QString &path);

} // namespace FileUtils
