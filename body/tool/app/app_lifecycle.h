#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class RouteLink;
struct CheckUpdateInfoDto;

// Application states as the window and the toolkit report them.
enum class AppLifecycleState { Detached, Resumed, Inactive, Hidden, Paused };

// The order in which the program starts, signs accounts in and out, goes to the background and shuts
// down. The desktop front end subclasses it for dialogs, link handlers, hotkeys and desktop checks.
class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    explicit AppLifecycle(QObject *parent = nullptr);
    ~AppLifecycle() override;

    // Runs injectImplementation, then, on the next turn of the event loop, starts observing the
    // application state. Call once after construction.
    void construct();

    RouteLink *routeLink() const { return _routeLink; }
    bool isForeground() const { return _foreground; }

    // Start-up ended on the failure screen: the program's services never came up, so closing has
    // nothing to sync or to confirm.
    bool startupFailed() const { return _startupFailed; }
    void markStartupFailed() { _startupFailed = true; }

    virtual QCoro::Task<> preInit();
    // Starts the worker thread ahead of init(), which waits for it: the thread comes up while this one
    // makes the window and opens the stores. init() starts it itself when nothing did. Needs the
    // folders (preInit).
    void startWorker();
    virtual QCoro::Task<> init();
    virtual QCoro::Task<> launch();

    virtual QCoro::Task<> onStartup();
    virtual QCoro::Task<> onFirstStartup();
    virtual void onLaunch();
    virtual void onStartupFinish();
    virtual void onMasterStartup(bool logged);
    virtual void onMasterStatus(bool logged);

    void didChangeAppLifecycleState(AppLifecycleState state);
    virtual void onForeground();
    virtual void onBackground();
    virtual void onShutdown();

    virtual void injectImplementation();
    virtual void registerLinkHandler(RouteLink *routeLink);

    // Complete with true, false, or none when dismissed by clicking outside.
    virtual QCoro::Task<std::optional<bool>> showConfirm(QString title, QString content,
        QString btnCancel = {}, QString btnConfirm = {}, bool barrierDismissible = true)
        = 0;
    virtual QCoro::Task<std::optional<bool>> showPrompt(
        QString title, QString content, QString btn = {}, bool barrierDismissible = true)
        = 0;

    // As above, with false in place of none. The prompt's button always reads "立即前往".
    QCoro::Task<bool> showConfirmSafe(QString title, QString content, bool barrierDismissible = true,
        QString btnCancel = {}, QString btnConfirm = {});
    QCoro::Task<bool> showPromptSafe(QString title, QString content, bool barrierDismissible = true);

    // The prompt that a newer version is out; the base shows nothing.
    virtual QCoro::Task<> findNewVersion(CheckUpdateInfoDto info);

signals:
    void stateChanged(AppLifecycleState state);

protected:
    // Registration of the URL scheme, the listener of links passed to the running program and the
    // link the program was started with; the desktop provides them. The base registers nothing,
    // hears nothing and has no link.
    virtual QCoro::Task<> registerProtocol();
    virtual void addLinkListener(RouteLink *routeLink);
    virtual QString initialLink();

private:
    // Registers the scheme, then hears links and opens the start link; a life cycle gone meanwhile
    // hears none.
    static QCoro::Task<> listenToLinks(AppLifecycle *self);

    RouteLink *_routeLink;
    std::optional<QCoro::Task<>> _workerStart;
    // The stores' files being prepared since preInit, awaited by init.
    std::optional<QCoro::Task<>> _storesPrepared;
    bool _foreground = true;
    bool _startupFailed = false;
};

// The process-wide life cycle; set once (a second assignment throws).
AppLifecycle *appLifecycle();
void setAppLifecycle(AppLifecycle *lifecycle);
// Forgets the life cycle that is being destroyed.
void clearAppLifecycle(AppLifecycle *lifecycle);

// The Debug setting, read once in preInit.
bool appDebug();
