#pragma once

#include "page/base_model.h"
#include "page/view_model_host.h"
#include "util/app_exception.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace detail {
template<typename T> struct IsTask : std::false_type
{
    using type = T;
};
template<typename T> struct IsTask<QCoro::Task<T>> : std::true_type
{
    using type = T;
};

// The value type a task function produces, whether it returns a value or a QCoro::Task of one.
template<typename F> struct TaskValue
{
    using Type = typename IsTask<std::invoke_result_t<F &>>::type;
};
} // namespace detail

// The logic of one screen. Owns its models, points back to its screen state, and gives every screen
// the same tools: a waiting indicator around a task, failures shown once as a failure toast, toasts,
// closing the screen and the data its route handed over.
class BaseViewModel : public QObject
{
    Q_OBJECT

public:
    // With listenNetwork, refresh() runs each time the network is reported connected.
    explicit BaseViewModel(bool listenNetwork = false, QObject *parent = nullptr);
    ~BaseViewModel() override;

    // Made once at binding; a non-empty list starts with the main model.
    virtual QList<BaseModel *> createModels() { return {}; }
    virtual void initState();
    virtual void ready() { }
    virtual void refresh() { }
    virtual void dispose();

    // Binding to the screen state: stores the state, makes and binds the models. Throws on a second
    // binding, and when the first model is not of the main model type.
    void bindState(ViewModelHost *state);
    ViewModelHost *state() const { return _state; }
    bool mounted() const { return _state && _state->isMounted(); }
    void setState(const std::function<void()> &change = {});

    const QList<BaseModel *> &allModels() const { return _models; }
    // The first model; throws "<M> is uninitialized" without models.
    template<typename M> M *model() const
    {
        if (_models.isEmpty())
            throw AppException(typeName<M>() + QStringLiteral(" is uninitialized"));
        return static_cast<M *>(_models.first());
    }
    // The first model that is a T; throws "<T> is uninitialized" when none is.
    template<typename T> T *models() const
    {
        for (auto *model : _models) {
            if (auto *typed = qobject_cast<T *>(model))
                return typed;
        }
        throw AppException(typeName<T>() + QStringLiteral(" is uninitialized"));
    }

    void back(const QVariant &result = {});
    void showFail(const QString &msg);
    void showInfo(const QString &msg);
    QCoro::Task<bool> showWaiting(QString msg = {});
    void hideWaiting();
    void handleError(const QString &text);
    QVariant pageData() const;

    // The text form of a failure.
    static QString errorText(const std::exception_ptr &error);

    template<typename F> QCoro::Task<bool> waiting(F task, QString msg = {})
    {
        auto outcome = co_await runWaiting(std::move(task), msg, false);
        co_return !outcome.failed;
    }

    template<typename F>
    QCoro::Task<std::optional<typename detail::TaskValue<F>::Type>> waitingData(F task, QString msg = {})
    {
        auto outcome = co_await runWaiting(std::move(task), msg, false);
        co_return outcome.value;
    }

    template<typename F> QCoro::Task<> waitingWithError(F task)
    {
        co_await runWaiting(std::move(task), {}, true);
    }

    template<typename F> QCoro::Task<typename detail::TaskValue<F>::Type> waitingDataWithError(F task)
    {
        auto outcome = co_await runWaiting(std::move(task), {}, true);
        co_return *outcome.value;
    }

    template<typename F> QCoro::Task<> catchError(F task)
    {
        QPointer<BaseViewModel> self(this);
        std::exception_ptr error;
        try {
            co_await invoke(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            handleErrorOf(self, errorText(error));
    }

    template<typename F>
    QCoro::Task<std::optional<typename detail::TaskValue<F>::Type>> catchErrorData(F task)
    {
        using Value = typename detail::TaskValue<F>::Type;
        QPointer<BaseViewModel> self(this);
        std::exception_ptr error;
        std::optional<Value> value;
        try {
            value = co_await invoke(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            handleErrorOf(self, errorText(error));
            co_return std::nullopt;
        }
        co_return value;
    }

    // How view models learn that the network came back: connects `onConnected` for the lifetime of
    // `context`. Set once by the program when the network service is up; unset means no reports.
    using NetworkSubscriber = std::function<void(QObject *context, std::function<void()> onConnected)>;
    static void setNetworkSubscriber(NetworkSubscriber subscriber);

protected:
    // The main model type that createModels must put first.
    virtual const QMetaObject *mainModelType() const { return &BaseModel::staticMetaObject; }

private:
    template<typename T> static QString typeName()
    {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    // The failure reaches the view model's page while it is open, a plain failure toast after.
    static void handleErrorOf(const QPointer<BaseViewModel> &self, const QString &text);

    // Value-less tasks report std::monostate so the waiting code has one shape.
    struct Unit
    {
    };
    template<typename F> static auto invoke(F &task) -> QCoro::Task<typename detail::TaskValue<F>::Type>
    {
        using Raw = std::invoke_result_t<F &>;
        if constexpr (detail::IsTask<Raw>::value) {
            if constexpr (std::is_void_v<typename detail::IsTask<Raw>::type>)
                co_await task();
            else
                co_return co_await task();
        } else if constexpr (std::is_void_v<Raw>) {
            task();
            co_return;
        } else {
            co_return task();
        }
    }

    template<typename V> struct Outcome
    {
        bool failed = false;
        std::optional<V> value;
    };

    template<typename F>
    auto runWaiting(F task, QString msg, bool rethrow)
        -> QCoro::Task<Outcome<std::conditional_t<std::is_void_v<typename detail::TaskValue<F>::Type>, Unit,
            typename detail::TaskValue<F>::Type>>>
    {
        using Value = typename detail::TaskValue<F>::Type;
        using Stored = std::conditional_t<std::is_void_v<Value>, Unit, Value>;
        Outcome<Stored> outcome;
        QPointer<BaseViewModel> self(this);
        auto dialog = showWaiting(msg);
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Value>) {
                co_await invoke(task);
                outcome.value = Unit {};
            } else {
                outcome.value = co_await invoke(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        // A closed page took this view model and its waiting dialog with it.
        if (error) {
            outcome.failed = true;
            std::exception_ptr showError;
            try {
                handleErrorOf(self, errorText(error));
            } catch (...) {
                showError = std::current_exception();
            }
            if (self)
                self->hideWaiting();
            co_await dialog;
            if (showError)
                std::rethrow_exception(showError);
            if (rethrow)
                std::rethrow_exception(error);
            co_return outcome;
        }
        if (self)
            self->hideWaiting();
        co_await dialog;
        co_return outcome;
    }

    ViewModelHost *_state = nullptr;
    QList<BaseModel *> _models;
    bool _bound = false;
    bool _listenNetwork;
    QObject *_networkContext = nullptr;
};

// A view model without logic of its own, with no models or with one plain model.
class SimpleViewModel : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;
    // Over `model` (taken over), its only and main model.
    SimpleViewModel(BaseModel *model, bool listenNetwork, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

private:
    BaseModel *_model = nullptr;
};

// A view model whose main model is of type M.
template<typename M> class ModelViewModel : public BaseViewModel
{
public:
    using BaseViewModel::BaseViewModel;
    M *model() const { return BaseViewModel::model<M>(); }

protected:
    const QMetaObject *mainModelType() const override { return &M::staticMetaObject; }
};
