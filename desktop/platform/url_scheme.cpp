/*
 * Makes this executable the current user's handler for links of one scheme. On Windows it writes
 * registry values; elsewhere it saves a desktop entry and then asks xdg-mime to make that entry
 * the default. The order matters there, since xdg-mime is given the name of the file just written.
 * Failures it detects are thrown as AppException.
 */
#include "platform/url_scheme.h"

#include "desktop/tool/desktop_entry.h"
#include "util/app_exception.h"
#include "util/own_files.h"
#include "util/safe_save.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

QString UrlScheme::quoteExec(const QString &path)
{
    return DesktopEntry::quoteExec(path);
}

QString UrlScheme::desktopEntry(const QString &scheme, const QString &program)
{
    const QString escaped = DesktopEntry::execValue(program);
    // The two-argument form of arg replaces both places in one pass, so a "%2" inside the program
    // path is left alone. "%u" is not a numbered place and stays for the desktop to fill with the
    // link.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=墨岚创作\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/%2;\n")
        .arg(escaped, scheme);
}

QString UrlScheme::desktopFilePath(const QString &scheme)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir(folder).filePath(scheme + QStringLiteral(".desktop"));
}

QCoro::Task<> UrlScheme::registerScheme(QString scheme)
{
    const QString program = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + scheme, QSettings::NativeFormat);
    // The presence of this value marks the key as a URL scheme; its content stays empty. In the
    // next key, "." addresses the default value of the command key.
    key.setValue(QStringLiteral("URL Protocol"), QString());
    // The path is quoted too: unquoted, a folder with a space ("Program Files") breaks the command.
    key.setValue(QStringLiteral("shell/open/command/."),
        QLatin1Char('"') + QDir::toNativeSeparators(program) + QStringLiteral("\" \"%1\""));
    // Writes the values out now, so that status reports a failed write.
    key.sync();
    if (key.status() != QSettings::NoError)
        throw AppException(QStringLiteral("注册链接协议失败"));
    co_return;
#else
    const QString path = desktopFilePath(scheme);
    const QString failure = SafeSave::write(path, desktopEntry(scheme, program).toUtf8());
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("注册链接协议失败：") + failure);

    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without the tool the entry stays in place and the task ends without an error.
    if (xdgMime.isEmpty())
        co_return;
    const QStringList arguments {
        QStringLiteral("default"), QFileInfo(path).fileName(), QStringLiteral("x-scheme-handler/") + scheme};
    QProcess process;
    // The modifier runs in the child process before the tool starts, so this process keeps its own
    // umask.
    process.setChildProcessModifier(&OwnFiles::restoreUserUmask);
    co_await qCoro(process).start(xdgMime, arguments);
    co_await qCoro(process).waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw AppException(
            QStringLiteral("注册链接协议失败：xdg-mime 退出码 ") + QString::number(process.exitCode()));
#endif
}
