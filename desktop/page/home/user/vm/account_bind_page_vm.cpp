/*
 * Handles the account security page: it binds and unbinds outside accounts, switches the pattern
 * lock and opens the phone, password and device windows. A bind goes from the availability check
 * through the sign-in attempt to ThirdAppModel; an unbind goes from the page's question to the
 * same model call. Both end, when they succeed, in refreshAccount, which reloads the account and
 * emits changed. The bindings and the gesture switch share _busy, so one started during another is
 * dropped.
 */
#include "account_bind_page_vm.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "device_routes.h"
#include "gesture_routes.h"
#include "model/account/third_app_model.h"
#include "module/account/master.h"
#include "module/helper/gesture_lock.h"
#include "module/open/open_api.h"
#include "module/open/open_third.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

AccountBindPageVm::AccountBindPageVm(QObject *parent)
    : AccountBindPageVm(Scheduler::system(), parent)
{ }

// The attempt is a child of this view model, so Qt deletes the two together.
AccountBindPageVm::AccountBindPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _open(new OpenAttempt(this))
{ }

AccountBindPageVm::~AccountBindPageVm() = default;

QList<BaseModel *> AccountBindPageVm::createModels()
{
    return {new ThirdAppModel(_scheduler)};
}

void AccountBindPageVm::initState()
{
    BaseViewModel::initState();
    // Read once at the start; from then on the flag follows the answers in gestureChanged.
    _gestureOn = GestureLock::isSet();
}

// This cannot wait for the window to close, so the closing runs as a detached task under the given
// log name.
void AccountBindPageVm::dispose()
{
    BaseViewModel::dispose();
    // The window of an attempt still running closes with the page.
    if (_open->running())
        detachLogged(_open->close(), QStringLiteral("AccountBindPageVm.destroy"));
}

OpenPlatform AccountBindPageVm::platformOf(int type)
{
    if (type == qqType)
        return OpenPlatform::qq;
    if (type == wxType)
        return OpenPlatform::wx;
    // A type that is neither 3 nor 4 ends up here; 5 is not checked for.
    return OpenPlatform::wb;
}

QString AccountBindPageVm::boundName(int type)
{
    if (type == qqType)
        return Master::qq();
    if (type == wxType)
        return Master::wx();
    return Master::wb();
}

QCoro::Task<> AccountBindPageVm::bindOrUnbindThirdAccount(bool bind, int type)
{
    // A press during a running change is dropped, not queued.
    if (_busy)
        co_return;
    if (bind) {
        auto binding = this->bind(type);
        co_await std::move(binding);
    } else {
        auto unbinding = unbind(type);
        co_await std::move(unbinding);
    }
}

QCoro::Task<> AccountBindPageVm::bind(int type)
{
    QPointer<AccountBindPageVm> self(this);
    // Set before the first wait, so that a second press during the availability check is already
    // turned away.
    _busy = true;
    auto checking = OpenThird::checkOpenLogin();
    const bool available = co_await std::move(checking);
    // The page may be destroyed during a wait. Members, _busy included, must not be touched after
    // that, so this check follows each wait.
    if (!self)
        co_return;
    if (!available) {
        _busy = false;
        co_return;
    }
    auto attempt = _open->run(platformOf(type));
    const OpenAttempt::Outcome opened = co_await std::move(attempt);
    if (!self)
        co_return;
    const std::optional<LoginResult> &result = opened.result;
    if (!result) {
        _busy = false;
        const QString failure = opened.error ? errorText(opened.error) : QString();
        // An attempt that ended with the unfinished text passes in silence; a different error text
        // is shown.
        if (failure != OpenApi::unfinishedText)
            showFail(failure);
        co_return;
    }
    CommonLog::logInfo(result->toString());
    auto sending = model<ThirdAppModel>()->bindThirdAccount(type, result->openId, result->name);
    const bool bound = co_await std::move(sending);
    if (!self)
        co_return;
    // The account is read again just after an accepted bind. _busy stays set until that is done,
    // so the next press works on the new data.
    if (bound) {
        showInfo(QStringLiteral("绑定成功"));
        auto refreshing = refreshAccount();
        co_await std::move(refreshing);
        if (!self)
            co_return;
    }
    _busy = false;
}

QCoro::Task<> AccountBindPageVm::unbind(int type)
{
    QPointer<AccountBindPageVm> self(this);
    _busy = true;
    // Stays false when the page has set no question, so without confirmUnbind nothing is unbound.
    bool confirmed = false;
    if (confirmUnbind) {
        auto asking = confirmUnbind();
        confirmed = co_await std::move(asking);
    }
    if (!self)
        co_return;
    if (!confirmed) {
        _busy = false;
        co_return;
    }
    // Unbinding is the bind request with an empty identity and no name.
    auto sending = model<ThirdAppModel>()->bindThirdAccount(type, QString(), std::nullopt);
    const bool unbound = co_await std::move(sending);
    if (!self)
        co_return;
    if (unbound) {
        showInfo(QStringLiteral("解绑成功"));
        auto refreshing = refreshAccount();
        co_await std::move(refreshing);
        if (!self)
            co_return;
    }
    _busy = false;
}

QCoro::Task<> AccountBindPageVm::refreshAccount()
{
    QPointer<AccountBindPageVm> self(this);
    QString failure;
    try {
        auto refreshing = Master::refreshUserInfo(4);
        co_await std::move(refreshing);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showFail(failure);
    // Emitted after a failed refresh as well, so listeners read the account data as it stands now.
    emit changed();
}

QCoro::Task<> AccountBindPageVm::gestureChanged(bool value)
{
    if (_busy)
        co_return;
    QPointer<AccountBindPageVm> self(this);
    _busy = true;
    auto opening = GestureRoutes::gotoRecognize(value ? GesturePageType::open : GesturePageType::close);
    const std::optional<GesturePageType> answer = co_await std::move(opening);
    if (!self)
        co_return;
    _busy = false;
    // The flag follows the answer, not the requested value: asking for open and getting no answer
    // leaves _gestureOn as it was.
    if (answer == GesturePageType::open)
        _gestureOn = true;
    else if (answer == GesturePageType::close)
        _gestureOn = false;
    // Sent even when nothing changed, so a switch the user has already moved can be set back to
    // gestureOn().
    emit changed();
}

QCoro::Task<> AccountBindPageVm::changePhone()
{
    // Without a signed-in user there is no phone to verify, so the login window opens instead.
    auto opening
        = LoginRoutes::gotoWindow(Master::isUserLogged() ? LoginRoutes::verifyPhone : LoginRoutes::login);
    co_await std::move(opening);
}

QCoro::Task<> AccountBindPageVm::changePassword()
{
    auto opening
        = LoginRoutes::gotoWindow(Master::isUserLogged() ? LoginRoutes::modifyPassword : LoginRoutes::login);
    co_await std::move(opening);
}

QCoro::Task<> AccountBindPageVm::manageDevices()
{
    // Uid 0 stands for no account. After the login window closes the method ends, and the device
    // page takes another press.
    if (Master::uid() == 0) {
        auto signingIn = LoginRoutes::gotoWindow(LoginRoutes::login);
        co_await std::move(signingIn);
        co_return;
    }
    auto opening = DeviceRoutes::gotoDeviceManage();
    co_await std::move(opening);
}
