#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

// Replacing a file whole, so that a full disk or a failing write never leaves it empty or cut short:
// the bytes go to a temporary file beside it, which takes the file's place only when every byte has
// reached the disk. On any failure the temporary file is dropped and the old file stays as it was.
namespace SafeSave {

// Brings what was written through `handle` (a file descriptor) to the disk; true when it got there
// or the handle is not a plain file.
bool syncToDisk(int handle);

// Finishes an open QSaveFile: flushes it, syncs it to the disk and commits it only when no write,
// the flush or the sync failed; otherwise cancels it (the temporary file is removed). Returns the
// reason of a failure, or an empty text. QSaveFile::commit alone reports success after a flush that
// ran out of space, leaving a cut-short file in place of the old one.
QString commit(QSaveFile &file);

// Writes `bytes` as the whole content of `path`, making its folder when missing. Returns the reason
// of a failure, or an empty text when the file was replaced.
QString write(const QString &path, const QByteArray &bytes,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace SafeSave
