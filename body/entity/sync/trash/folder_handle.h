#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <system_error>

// A folder held open, whose files are reached by names relative to it: thousands of files in one
// folder cost no walk of the folder's whole path each. A name is one plain part or several joined by
// '/', each part checked as DocumentPath::isPlainName: a name that could leave the folder ("..", an
// absolute path, an empty part) fails with the engine's error before the file system sees it.
// The check covers the names only: a symbolic link to a folder already on disk inside the folder is
// followed.
// The calls on a handle may run on several threads at once.
class FolderHandle
{
public:
    // Whether a symbolic link standing at the folder's own place is followed or refused (the handle
    // stays closed).
    enum class Link { follow, refuse };

    // Opens the folder; with `create`, makes it first (its parents too) when it is missing. A folder
    // that cannot be opened leaves the handle closed (error() tells why).
    explicit FolderHandle(const QString &path, bool create = false, Link link = Link::follow);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    bool isOpen() const { return _fd >= 0; }
    const QString &path() const { return _path; }
    std::error_code error() const { return _error; }
    // The path of a name inside the folder, for messages.
    QString pathOf(QStringView name) const;

    // Writes the bytes as the whole file (made or emptied first); not synced.
    std::error_code write(QStringView name, QByteArrayView bytes) const;
    // The whole file, or nothing when it does not exist or cannot be read (then with `error` set); a
    // file whose length or modification time changed while it was read cannot be read. The file's
    // access time is left as it was where the file system allows.
    // `expectedSize`, the length size() answered a moment before, saves the look at the length and
    // the read that finds the end: a file that holds that many bytes is taken in one read (a write
    // in place of the same length meanwhile goes unseen: the engine replaces its files by renaming
    // and checks every base copy against its sender's digest). Any other is read as without it.
    std::optional<QByteArray> read(QStringView name, std::error_code &error, qint64 expectedSize = -1) const;
    // The size of the file, 0 when it does not exist.
    qint64 size(QStringView name) const;
    // Removes the file; one that does not exist is no failure.
    std::error_code remove(QStringView name) const;
    // Makes the folder, one that exists is no failure; a file or a link standing at its name (left by
    // damage) is removed first, never followed.
    std::error_code makeFolder(QStringView name) const;
    // Renames a file of this folder to a name in `target` (which may be this folder).
    std::error_code move(QStringView name, const FolderHandle &target, QStringView targetName) const;

private:
    // Reads the open file of `expectedSize` bytes; false (after going back to its start) when it
    // does not hold that many.
    static bool readExpected(int file, qint64 expectedSize, QByteArray &bytes, std::error_code &error);
    // Reads the open file as its own length says, failing for one that changes meanwhile.
    static void readMeasured(int file, QByteArray &bytes, std::error_code &error);
    // The name as the file system takes it, after the check.
    static QByteArray checkedName(QStringView name);

    QString _path;
    int _fd = -1;
    std::error_code _error;
};
