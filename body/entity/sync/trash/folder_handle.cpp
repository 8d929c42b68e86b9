#include "entity/sync/trash/folder_handle.h"

#include "entity/sync/trash/document_path.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return {errno, std::system_category()};
}

// Retries a call that a signal cut short.
template<typename Call> auto retried(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

// The failure of a file whose length or modification time changed while it was read. A fixed object, made
// once for the process.
const std::error_category &changedWhileRead()
{
    class Category : public std::error_category
    {
    public:
        const char *name() const noexcept override { return "corvane.file"; }
        std::string message(int) const override { return "the file changed while it was read"; }
    };
    static const Category category;
    return category;
}

} // namespace

FolderHandle::FolderHandle(const QString &path, bool create, Link link)
    : _path(path)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == Link::refuse ? O_NOFOLLOW : 0);
    _fd = retried([&] { return ::open(native.constData(), flags); });
    if (_fd < 0 && errno == ENOENT && create && QDir().mkpath(path))
        _fd = retried([&] { return ::open(native.constData(), flags); });
    if (_fd < 0)
        _error = lastError();
}

FolderHandle::~FolderHandle()
{
    if (_fd >= 0)
        ::close(_fd);
}

QString FolderHandle::pathOf(QStringView name) const
{
    return DocumentPath::join({_path, name});
}

QByteArray FolderHandle::checkedName(QStringView name)
{
    for (const QStringView part : name.split(u'/'))
        DocumentPath::checkPlainName(part);
    return name.toUtf8();
}

std::error_code FolderHandle::write(QStringView name, QByteArrayView bytes) const
{
    const QByteArray native = checkedName(name);
    const int file = retried(
        [&] { return ::openat(_fd, native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (file < 0)
        return lastError();
    std::error_code error;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step
            = retried([&] { return ::write(file, bytes.data() + written, size_t(bytes.size() - written)); });
        if (step < 0) {
            error = lastError();
            break;
        }
        written += step;
    }
    if (::close(file) != 0 && !error && errno != EINTR)
        error = lastError();
    return error;
}

std::optional<QByteArray> FolderHandle::read(
    QStringView name, std::error_code &error, qint64 expectedSize) const
{
    error.clear();
    const QByteArray native = checkedName(name);
    // Reading leaves the access time alone: updating it would make every read of a copy written
    // since its last read a write of the copy's inode. Only the file's owner may ask for that.
    int file = retried([&] { return ::openat(_fd, native.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME); });
    if (file < 0 && errno == EPERM)
        file = retried([&] { return ::openat(_fd, native.constData(), O_RDONLY | O_CLOEXEC); });
    if (file < 0) {
        if (errno != ENOENT)
            error = lastError();
        return std::nullopt;
    }
    QByteArray bytes;
    if (expectedSize < 0 || !readExpected(file, expectedSize, bytes, error))
        readMeasured(file, bytes, error);
    ::close(file);
    if (error)
        return std::nullopt;
    return bytes;
}

bool FolderHandle::readExpected(int file, qint64 expectedSize, QByteArray &bytes, std::error_code &error)
{
    // One byte more than expected is asked for: a file that holds the length looked at before comes
    // back short of it at the first read, which for a regular file is its end. Anything else is read
    // again from the start as the file's own length says.
    bytes.resize(qsizetype(expectedSize) + 1);
    const ssize_t got = retried([&] { return ::read(file, bytes.data(), size_t(bytes.size())); });
    if (got == expectedSize) {
        bytes.resize(qsizetype(got));
        return true;
    }
    if (::lseek(file, 0, SEEK_SET) != 0)
        error = lastError();
    return false;
}

void FolderHandle::readMeasured(int file, QByteArray &bytes, std::error_code &error)
{
    if (error)
        return;
    struct stat before
    {
    };
    if (::fstat(file, &before) != 0) {
        error = lastError();
        return;
    }
    bytes.resize(qsizetype(before.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t step
            = retried([&] { return ::read(file, bytes.data() + got, size_t(bytes.size() - got)); });
        if (step < 0) {
            error = lastError();
            return;
        }
        if (step == 0)
            break;
        got += step;
    }
    // The file must hold from first to last byte what its size said: one cut short, grown or
    // written meanwhile is read as a failure, never as a part of its text.
    char more = 0;
    struct stat after
    {
    };
    const ssize_t extra = retried([&] { return ::read(file, &more, 1); });
    if (extra < 0 || ::fstat(file, &after) != 0)
        error = lastError();
    else if (got != bytes.size() || extra != 0 || after.st_size != before.st_size
        || after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        error = std::error_code(1, changedWhileRead());
}

qint64 FolderHandle::size(QStringView name) const
{
    const QByteArray native = checkedName(name);
    struct stat status
    {
    };
    if (::fstatat(_fd, native.constData(), &status, 0) != 0)
        return 0;
    return qint64(status.st_size);
}

std::error_code FolderHandle::remove(QStringView name) const
{
    const QByteArray native = checkedName(name);
    if (::unlinkat(_fd, native.constData(), 0) != 0 && errno != ENOENT)
        return lastError();
    return {};
}

std::error_code FolderHandle::makeFolder(QStringView name) const
{
    const QByteArray native = checkedName(name);
    if (::mkdirat(_fd, native.constData(), 0777) == 0)
        return {};
    if (errno != EEXIST)
        return lastError();
    struct stat status
    {
    };
    if (::fstatat(_fd, native.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
        return {};
    // Another thread may be doing the same: its removal or its folder is no failure.
    if (::unlinkat(_fd, native.constData(), 0) != 0 && errno != ENOENT && errno != EISDIR)
        return lastError();
    if (::mkdirat(_fd, native.constData(), 0777) != 0 && errno != EEXIST)
        return lastError();
    return {};
}

std::error_code FolderHandle::move(QStringView name, const FolderHandle &target, QStringView targetName) const
{
    const QByteArray from = checkedName(name);
    const QByteArray to = checkedName(targetName);
    if (::renameat(_fd, from.constData(), target._fd, to.constData()) != 0)
        return lastError();
    return {};
}
