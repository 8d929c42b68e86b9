#include "web_open_login_env.h"

#include "tool/storage/local_file_storage.h"
#include "web_login_window.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

bool WebOpenLoginEnv::isWebViewAvailable() const
{
    // The engine runs its pages in a helper program of its own.
    if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH"))
        return QFileInfo(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")).isExecutable();
    const QDir folder(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath));
    return QFileInfo(folder.filePath(QStringLiteral("QtWebEngineProcess"))).isExecutable();
}

std::unique_ptr<OpenLoginWindow> WebOpenLoginEnv::createWindow(const OpenLoginWindow::Spec &spec)
{
    return std::make_unique<WebLoginWindow>(spec);
}

QString WebOpenLoginEnv::webviewPath() const
{
    // Its cookies are sign-in sessions: they stay in the program's own data folder.
    return QDir(storage().dataDir()).filePath(QStringLiteral("webview"));
}

OpenConfig WebOpenLoginEnv::config() const
{
    return OpenConfig::fromDeployment();
}
