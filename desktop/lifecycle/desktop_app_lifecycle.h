#pragma once

#include "entity/dto/check_update_info_dto.h"
#include "tool/app/app_lifecycle.h"

#include <QString>
#include <QStringList>

class ProtocolHandler;

// The desktop life cycle: dialogs, link handlers, hotkeys, the URL scheme and the desktop prompts.
class DesktopAppLifecycle : public AppLifecycle
{
    Q_OBJECT

public:
    // `arguments`: the command line without the program; a link among them is opened after start-up.
    explicit DesktopAppLifecycle(QStringList arguments = {}, QObject *parent = nullptr);

    QCoro::Task<std::optional<bool>> showConfirm(QString title, QString content, QString btnCancel = {},
        QString btnConfirm = {}, bool barrierDismissible = true) override;
    QCoro::Task<std::optional<bool>> showPrompt(
        QString title, QString content, QString btn = {}, bool barrierDismissible = true) override;

    void injectImplementation() override;
    void registerLinkHandler(RouteLink *routeLink) override;
    QCoro::Task<> onStartup() override;
    QCoro::Task<> onFirstStartup() override;
    void onLaunch() override;
    // Tells what start-up put right (StartupRecovery) once the home page has drawn.
    void onStartupFinish() override;
    void onMasterStartup(bool logged) override;
    void onMasterStatus(bool logged) override;
    void onForeground() override;
    void onShutdown() override;

    QCoro::Task<> showTokenInvalid();
    QCoro::Task<> findNewVersion(CheckUpdateInfoDto info) override;
    // Shows the net-disk password of `extra` ({"pwd": ...}) after copying it to the clipboard.
    QCoro::Task<> checkPanPasswordDialog(QString extra);

    bool tokenInvalidShowing() const { return _tokenInvalidShowing; }
    bool newVersionShowing() const { return _newVersionShowing; }

    // The first zerapond:// link among the arguments.
    static QString linkIn(const QStringList &arguments);

    // The arguments of a second start of the program: a link among them is opened like every link
    // the system passes to the running program; without one the author is told the program runs.
    void onSecondStart(const QStringList &arguments);
    ProtocolHandler *protocolHandler() const { return _protocolHandler; }

protected:
    QCoro::Task<> registerProtocol() override;
    void addLinkListener(RouteLink *routeLink) override;
    QString initialLink() override { return linkIn(_arguments); }

private:
    QStringList _arguments;
    ProtocolHandler *_protocolHandler;
    bool _tokenInvalidShowing = false;
    bool _newVersionShowing = false;
    qreal _devicePixelRatio = 0;
};
