/*
 * Ties a screen's logic to its screen state: bindState() makes and checks the models once,
 * initState() may subscribe to network reports and dispose() ends that subscription. Calls meant
 * for the screen go through the stored host. Without one, failures become toasts, a waiting
 * request ends at once with true, and page data is an invalid QVariant.
 */
#include "page/base_view_model.h"

#include "tool/toast/toasts.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

namespace {

BaseViewModel::NetworkSubscriber &networkSubscriber()
{
    static BaseViewModel::NetworkSubscriber subscriber;
    static const GlobalSlate::Member joined("BaseViewModel.networkSubscriber", [] { subscriber = nullptr; });
    return subscriber;
}

} // namespace

BaseViewModel::BaseViewModel(bool listenNetwork, QObject *parent)
    : QObject(parent)
    , _listenNetwork(listenNetwork)
{ }

BaseViewModel::~BaseViewModel() = default;

void BaseViewModel::setNetworkSubscriber(NetworkSubscriber subscriber)
{
    networkSubscriber() = std::move(subscriber);
}

void BaseViewModel::initState()
{
    // The subscriber must be set before this runs, or this call connects nothing. The context
    // doubles as the guard against subscribing twice.
    if (_listenNetwork && networkSubscriber() && !_networkContext) {
        _networkContext = new QObject(this);
        networkSubscriber()(_networkContext, [this] { refresh(); });
    }
}

void BaseViewModel::dispose()
{
    // The subscription lives as long as its context, so deleting the context ends it; the null
    // lets a later initState() subscribe again.
    delete _networkContext;
    _networkContext = nullptr;
}

void BaseViewModel::bindState(ViewModelHost *state)
{
    if (_bound)
        throw AppException(QStringLiteral("ViewModel 已绑定"));
    // Set before the models are made, so a binding that throws below still counts and cannot be
    // tried again.
    _bound = true;
    _state = state;
    _models = createModels();
    // Owned before they are checked, so a refused list goes with this view model.
    for (auto *model : _models) {
        if (!model->parent())
            model->setParent(this);
    }
    if (!_models.isEmpty()) {
        const QMetaObject *main = mainModelType();
        if (!_models.first()->metaObject()->inherits(main))
            throw AppException(QStringLiteral("主model必须是") + QString::fromLatin1(main->className())
                + QStringLiteral("类型"));
    }
    for (auto *model : _models)
        model->bindViewModel(this);
}

void BaseViewModel::setState(const std::function<void()> &change)
{
    CORVANE_UI_THREAD_ONLY(metaObject()->className());
    // Off screen the change itself is dropped, not just the rebuild, so callers must not rely on
    // it having run.
    if (!mounted())
        return;
    if (change)
        change();
    _state->rebuild();
}

void BaseViewModel::back(const QVariant &result)
{
    if (_state)
        _state->back(result);
}

void BaseViewModel::showFail(const QString &msg)
{
    Toasts::showFail(msg);
}

void BaseViewModel::showInfo(const QString &msg)
{
    Toasts::showInfo(msg);
}

QCoro::Task<bool> BaseViewModel::showWaiting(QString msg)
{
    if (!_state)
        co_return true;
    co_return co_await _state->showWaiting(msg);
}

void BaseViewModel::hideWaiting()
{
    if (_state)
        _state->hideWaiting();
}

void BaseViewModel::handleError(const QString &text)
{
    if (_state)
        _state->handleError(text);
    else
        Toasts::showFail(text);
}

void BaseViewModel::handleErrorOf(const QPointer<BaseViewModel> &self, const QString &text)
{
    if (self)
        self->handleError(text);
    else
        Toasts::showFail(text);
}

QVariant BaseViewModel::pageData() const
{
    return _state ? _state->pageData() : QVariant();
}

QString BaseViewModel::errorText(const std::exception_ptr &error)
{
    try {
        // `error` must hold an exception, as rethrowing a null pointer is undefined. An
        // AppException gives its own message(), a standard exception its what() read as UTF-8,
        // anything else a fixed text.
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

SimpleViewModel::SimpleViewModel(BaseModel *model, bool listenNetwork, QObject *parent)
    : BaseViewModel(listenNetwork, parent)
    , _model(model)
{
    // Owned from construction, so the model is freed even when bindState() is never called;
    // `model` must not be null.
    _model->setParent(this);
}

QList<BaseModel *> SimpleViewModel::createModels()
{
    // The inherited constructors leave _model null, which makes a view model without models.
    if (!_model)
        return {};
    return {_model};
}
