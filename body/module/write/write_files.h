#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// How the writing tools put their files on the disk, so that a crash or a full disk at any moment
// leaves each file either as it was or complete: a file is replaced whole through a temporary file
// that takes its place only once every byte is synced, or grown by an append that is synced before
// it counts as done. Failures raise AppException with the file's path.
namespace WriteFiles {

// Writes `bytes` as the whole content of `path`, making its folder when missing.
void replace(const QString &path, const QByteArray &bytes);
// The same, with the content written by `write` into the temporary file.
void replace(const QString &path, const std::function<void(QIODevice &out)> &write);
// Appends `bytes` to the existing file `path` and syncs it to the disk.
void append(const QString &path, const QByteArray &bytes);
// The whole file.
QByteArray read(const QString &path);

} // namespace WriteFiles
