#include "util/own_files.h"

#include <QFile>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace OwnFiles {

namespace {

constexpr mode_t ownerOnly = 077;
constexpr mode_t usualUmask = 022;

std::atomic<mode_t> &saved()
{
    // Set once at start and read by started programs: a plain value, never reset.
    static std::atomic<mode_t> value {usualUmask};
    return value;
}

// Narrows the entry's rights to `mode` when they are wider; counts the change or the refusal.
void narrow(const std::filesystem::path &path, mode_t mode, Mended &mended)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return;
    if ((status.st_mode & 07777) == mode)
        return;
    if (::chmod(path.c_str(), mode) == 0)
        ++mended.changed;
    else
        ++mended.failed;
}

} // namespace

void restrictProcess()
{
    saved() = ::umask(ownerOnly);
}

mode_t userUmask()
{
    return saved();
}

QFileDevice::Permissions userFilePermissions()
{
    const mode_t mode = 0666 & ~userUmask();
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permission> bits[] {
        {S_IRUSR, QFileDevice::ReadOwner},
        {S_IWUSR, QFileDevice::WriteOwner},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    // Qt reads the owner's rights as the user's too.
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteUser;
    return permissions;
}

void restoreUserUmask()
{
    ::umask(saved().load(std::memory_order_relaxed));
}

Mended mendTree(const QString &folder)
{
    namespace fs = std::filesystem;
    Mended mended;
    const fs::path root(QFile::encodeName(folder).toStdString());
    std::error_code code;
    if (!fs::is_directory(fs::symlink_status(root, code)))
        return mended;
    narrow(root, 0700, mended);
    // Symbolic links to folders are not entered (the default); one that names a file is not changed.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, code);
    for (const fs::recursive_directory_iterator end; !code && it != end; it.increment(code)) {
        const fs::file_status status = it->symlink_status(code);
        if (code) { // gone meanwhile
            code.clear();
            continue;
        }
        if (fs::is_directory(status))
            narrow(it->path(), 0700, mended);
        else if (fs::is_regular_file(status))
            narrow(it->path(), 0600, mended);
    }
    return mended;
}

} // namespace OwnFiles
