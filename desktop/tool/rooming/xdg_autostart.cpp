/*
 * Writes, checks and removes a desktop entry in the user's autostart folder, so that the session
 * starts the program at login. The entry's text is built afresh from the name and the program on
 * each call: enabling writes it and the check compares the file with it, so an entry for another
 * program path counts as not enabled. A failed write or removal becomes an AppException, worded
 * after a probe of whether the place can be written.
 */
#include "desktop/tool/rooming/xdg_autostart.h"

#include "desktop/tool/desktop_entry.h"
#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString fileName = QStringLiteral("corvane-write-room.desktop");

// The nearest folder on the way to `path` that exists: whether it can be written decides between
// "拒绝访问" and another failure.
bool writableOnTheWay(const QString &path)
{
    QFileInfo info(path);
    // Climbs until something exists; the root ends the loop. With ~/.config there but no autostart
    // folder in it, ~/.config is what gets probed.
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
#ifdef Q_OS_UNIX
    // Asked for the effective user, as the write was made.
    return faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK, AT_EACCESS) == 0;
#else
    return info.isWritable();
#endif
}

} // namespace

XdgAutostart::XdgAutostart(QString name, QString program)
    : _name(std::move(name))
    , _program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{ }

QString XdgAutostart::filePath() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + fileName);
}

QString XdgAutostart::entry() const
{
    // Both values go into one arg() call, so a "%2" inside the name is not taken for a
    // placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(_name, DesktopEntry::execValue(_program));
}

QCoro::Task<void> XdgAutostart::enable()
{
    const QString path = filePath();
    const QString failure = SafeSave::write(path, entry().toUtf8());
    if (failure.isEmpty())
        co_return;
    if (!writableOnTheWay(path))
        throw AppException(QStringLiteral("开机启动设置失败：拒绝访问"));
    throw AppException(QStringLiteral("开机启动设置失败：") + failure);
}

QCoro::Task<bool> XdgAutostart::isEnabled()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        co_return false;
    // Only as much as our entry is read: whatever else lies there is not ours.
    const QByteArray want = entry().toUtf8();
    // One byte more than the entry is asked for, so a file that starts with the entry and goes on
    // compares unequal.
    co_return file.read(want.size() + 1) == want;
}

QCoro::Task<void> XdgAutostart::disable()
{
    QFile file(filePath());
    // A missing file counts as success, so disabling twice does no harm.
    if (!file.exists() || file.remove())
        co_return;
    if (!writableOnTheWay(QFileInfo(file).absolutePath()))
        throw AppException(QStringLiteral("取消开机启动失败：拒绝访问"));
    throw AppException(QStringLiteral("取消开机启动失败：") + file.errorString());
}
