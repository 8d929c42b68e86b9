#pragma once

#include "page/base_view_model.h"
#include "page/view_model_host.h"
#include "tool/route/route.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>
#include <typeindex>
class WaitingDialogHumanize;

// The state of one screen: owns its view model, registers it by type while the screen lives, runs
// `ready` after the first frame and restyles when the theme changes. A screen shown by a navigator
// is a page; pageData() is the data its route was opened with.
class BaseState
    : public QWidget
    , public ViewModelHost
{
    Q_OBJECT

public:
    explicit BaseState(QWidget *parent = nullptr);
    ~BaseState() override;

    // Creates, binds and registers the view model and schedules ready(). Run once, by whoever puts
    // the screen on display (navigator, dialog frame) or by the owner right after construction.
    void start();
    // Disposes and unregisters the view model. Runs at destruction at the latest.
    void disposeState();

    bool isStarted() const { return _started; }
    bool isReady() const { return _readyDone; }
    BaseViewModel *baseVm() const { return _vm; }

    // Pages: the route that shows this screen and its nested navigator id (none: the root).
    void attachRoute(Route *route, std::optional<int> routeId);
    bool isPage() const { return _isPage; }
    std::optional<int> routeId() const { return _routeId; }
    Route *route() const { return _route; }

    // ViewModelHost
    bool isMounted() const override { return _started && !_disposed; }
    void rebuild() override;
    QCoro::Task<bool> showWaiting(QString msg) override;
    void hideWaiting() override;
    void handleError(const QString &text) override;
    void back(const QVariant &result) override;
    QVariant pageData() const override;

    void back(const QVariant &result, std::optional<bool> closePage, bool finishPage);
    // back() after the current event has been handled.
    void backAsync();

    // What the Escape key does on this screen when nothing inside it took the key (a dialog closes, a
    // page goes back); false when it does nothing here and the key goes on to the screen around it.
    virtual bool escape() { return false; }

signals:
    void readyDone();

protected:
    virtual BaseViewModel *createVM() { return nullptr; }
    // The registry key of the view model: the declared view-model type.
    virtual std::type_index vmType() const { return typeid(BaseViewModel); }
    virtual const char *vmTypeName() const { return "BaseViewModel"; }
    virtual void initState() { }
    // Pages (screens shown by a navigator) may read their route's data.
    void markAsPage() { _isPage = true; }
    virtual void ready();
    // Re-reads the theme getters; called when the theme changes and on rebuild().
    virtual void applyTheme() { }
    void keyPressEvent(QKeyEvent *event) override;

    template<typename VM> VM *typedVm() const
    {
        if (!_vm)
            throw AppException(QString::fromLatin1(vmTypeName()) + QStringLiteral(" is null"));
        return static_cast<VM *>(_vm);
    }

private:
    void runReady();

    BaseViewModel *_vm = nullptr;
    std::shared_ptr<WaitingDialogHumanize> _waiting;
    QPointer<Route> _route;
    std::optional<int> _routeId;
    bool _isPage = false;
    bool _started = false;
    bool _disposed = false;
    bool _readyDone = false;
};

// A screen whose view model has the type VM (registered and found under VM).
template<typename VM> class StateOf : public BaseState
{
public:
    using BaseState::BaseState;
    VM *vm() const { return typedVm<VM>(); }

protected:
    std::type_index vmType() const override { return typeid(VM); }
    const char *vmTypeName() const override { return VM::staticMetaObject.className(); }
};
