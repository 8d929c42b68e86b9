/*
 * Signs a user in by password, by SMS code or through an external platform, and closes the page
 * with true on success. checkAndLogin picks the password or code path from _passwordMode, while
 * thirdLogin goes through an OpenApi adapter kept in _adapter. The paths share _busy, which is
 * held while a sign-in request runs. Each wait can outlast the page, so the coroutines hold a
 * QPointer and test it before they touch members again.
 */
#include "login_page_vm.h"

#include "login_routes.h"
#include "login_rules.h"
#include "model/account/account_model.h"
#include "model/account/login_model.h"
#include "module/open/open_third.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

// The system login has no case value of its own and shares the fallback 8 with an unlisted value,
// so a platform added to the enum is sent as 8 until it gets a case here.
int LoginPageVm::thirdLoginType(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return 5;
    case OpenPlatform::wx:
        return 6;
    case OpenPlatform::wb:
        return 7;
    case OpenPlatform::systemLogin:
        break;
    }
    return 8;
}

LoginPageVm::LoginPageVm(QObject *parent)
    : LoginPageVm(Scheduler::system(), parent)
{ }

// An empty number is refused even while counting; a code may be sent while a sign-in runs, and the
// sign-in's own mark keeps one at a time.
LoginPageVm::LoginPageVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::typedNumber,
            .usage = LoginRules::loginUsage,
            .emptyPhone = QStringLiteral("内容不能为空！"),
            .emptyPhoneFirst = true,
            .oneAtATime = false,
            .needsButton = false},
        parent)
{ }

LoginPageVm::~LoginPageVm() = default;

QList<BaseModel *> LoginPageVm::createModels()
{
    return {new LoginModel(scheduler()), new AccountModel(scheduler())};
}

// A null _adapter means that no external login is pending, or that destroyAdapter has already
// taken it.
void LoginPageVm::dispose()
{
    CodeFlowVm::dispose();
    // A login still waiting in its window ends with the page (silently).
    if (_adapter)
        detachLogged(destroyAdapter(), QStringLiteral("LoginPageVm.destroyAdapter"));
}

LoginModel *LoginPageVm::loginModel() const
{
    return models<LoginModel>();
}

QString LoginPageVm::hintText() const
{
    return _passwordMode ? QStringLiteral("请输入您的账号密码，完成登录")
                         : QStringLiteral("未注册的手机号将自动注册");
}

void LoginPageVm::setAgreed(bool agreed)
{
    if (_agreed == agreed)
        return;
    _agreed = agreed;
    emit changed();
}

void LoginPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

void LoginPageVm::togglePasswordMode()
{
    _passwordMode = !_passwordMode;
    emit changed();
}

void LoginPageVm::fieldsChanged(const QString &phone, const QString &secret)
{
    setButtonEnabled(!phone.isEmpty() && !secret.isEmpty());
}

// Empty fields and a running sign-in end this without a message, while a missing consent or a
// short secret is told to the user. The mark itself is set further down, in loginByPassword or
// loginByValidCode.
QCoro::Task<> LoginPageVm::checkAndLogin(QString phone, QString secret)
{
    if (phone.isEmpty() || secret.isEmpty() || _busy)
        co_return;
    if (!_agreed) {
        showFail(QStringLiteral("请勾选同意后再进行登录"));
        co_return;
    }
    // Applies to both modes, since codeLength and passwordMinLength are both 6: a secret of 5
    // characters stops here, one of 6 goes on.
    if (secret.size() < LoginRules::codeLength) {
        showFail(QStringLiteral("输入的位数小于6！"));
        co_return;
    }
    if (_passwordMode) {
        auto signingIn = loginByPassword(phone, secret);
        co_await std::move(signingIn);
    } else {
        auto signingIn = loginByValidCode(phone, secret);
        co_await std::move(signingIn);
    }
}

QCoro::Task<> LoginPageVm::loginByPassword(QString phone, QString password)
{
    if (_busy)
        co_return;
    // The length was only checked from below so far; this adds the upper limit and the character
    // set, so "abc-123" is refused for its hyphen.
    if (!LoginRules::isAccountPassword(password)) {
        showFail(QStringLiteral("请输入6-20位，字母、数字密码"));
        co_return;
    }
    QPointer<LoginPageVm> self(this);
    BusyMark busy(self, _busy);
    LoginRo ro(LoginRules::passwordLoginType, identity(phone), password);
    auto signingIn = loginModel()->loginEasy(ro);
    const bool signedIn = co_await std::move(signingIn);
    if (!signedIn || !self)
        co_return;
    CommonLog::logInfo(QStringLiteral("loginByPassword success"));
    back(true);
}

QCoro::Task<> LoginPageVm::loginByValidCode(QString phone, QString code)
{
    if (_busy)
        co_return;
    QPointer<LoginPageVm> self(this);
    // Held over the whole of signInWithCode, including the time the user spends on the new-account
    // password page, so no second sign-in can start behind that page.
    BusyMark busy(self, _busy);
    auto signingIn = signInWithCode(phone, code);
    co_await std::move(signingIn);
}

// Leaves _busy alone because loginByValidCode already holds the mark; call it only from there.
QCoro::Task<> LoginPageVm::signInWithCode(QString phone, QString code)
{
    QPointer<LoginPageVm> self(this);
    // Worked out before the first wait, so the sign-in uses the receiver as it stood when the
    // check began.
    const QString receiver = identity(phone);
    auto checking = checkSentCode(code, phone);
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    if (!checked || !self)
        co_return;
    // The ticket from the code check takes the place of the password here; the SMS code itself is
    // not sent again.
    LoginRo ro(LoginRules::codeLoginType, receiver, checked->ticket);
    ro.flag = checked->flag;
    if (ro.flag == 1) {
        // A number without an account: its password first.
        auto asking = LoginRoutes::gotoRegister();
        const QString password = co_await std::move(asking);
        // An empty answer means the user left the password page without choosing one, so nothing
        // is registered and this page stays open.
        if (password.isEmpty() || !self)
            co_return;
        ro.setupPassword(password);
    }
    auto signingIn = loginModel()->loginEasy(ro);
    const bool signedIn = co_await std::move(signingIn);
    if (signedIn && self)
        back(true);
}

QCoro::Task<> LoginPageVm::sendVerifyCode(QString phone)
{
    return sendCode(std::move(phone));
}

// Nothing here sets the mark back, so codeSent stays true for the rest of the page's life after
// the first code.
void LoginPageVm::onCodeSent(const std::optional<qint64> &flag)
{
    Q_UNUSED(flag)
    _codeSent = true;
}

// Takes the adapter out of the member before waiting, so a second call finds nothing to destroy.
// After that only the local pointer is used, which lets dispose() detach this coroutine and have
// it finish after the page is gone.
QCoro::Task<> LoginPageVm::destroyAdapter()
{
    std::shared_ptr<OpenApi> adapter = std::move(_adapter);
    _adapter.reset();
    if (adapter) {
        auto destroying = adapter->destroy();
        co_await std::move(destroying);
    }
}

QCoro::Task<> LoginPageVm::thirdLogin(OpenPlatform platform)
{
    if (!_agreed) {
        showInfo(QStringLiteral("请勾选同意后再进行登录"));
        co_return;
    }
    // _busy is not set while the external window is open. Another tap therefore gets through and
    // replaces the pending attempt instead of being ignored.
    if (_busy)
        co_return;
    auto attempting = signInThird(platform);
    co_await std::move(attempting);
}

QCoro::Task<> LoginPageVm::signInThird(OpenPlatform platform)
{
    QPointer<LoginPageVm> self(this);
    auto checking = OpenThird::checkOpenLogin();
    const bool available = co_await std::move(checking);
    if (!available || !self)
        co_return;
    // Ends an attempt still waiting in its window before a new adapter is stored, so at most one
    // is kept in _adapter.
    auto previous = destroyAdapter();
    co_await std::move(previous);
    if (!self)
        co_return;
    std::shared_ptr<OpenApi> adapter = OpenThird::newInstance(platform);
    // The member lets dispose() or a newer attempt end this login, while the local copy keeps the
    // adapter alive across the waits below.
    _adapter = adapter;

    std::optional<LoginResult> result;
    QString failure;
    try {
        auto login = adapter->login();
        result = co_await std::move(login);
    } catch (...) {
        // C++ allows no co_await inside a handler, so only the text is kept here and the adapter
        // is destroyed after the block.
        failure = errorText(std::current_exception());
    }
    // Runs after success and failure alike. If a newer attempt or dispose() ended this login,
    // destroy() was already called on the same adapter, so it has to bear a second call.
    auto ending = adapter->destroy();
    co_await std::move(ending);
    if (!self)
        co_return;
    // A newer attempt may have stored its own adapter during the waits; clearing without this
    // comparison would drop that one.
    if (_adapter == adapter)
        _adapter.reset();
    if (!result) {
        // An attempt its caller ended (a newer one, the page closing) is not news.
        if (failure != OpenApi::unfinishedText)
            showFail(failure);
        co_return;
    }
    // Checked again because a password or code sign-in can have started while the external window
    // was open; that one wins and this result is dropped.
    if (_busy)
        co_return;
    // Covers the bind page as well, since the mark lives until this coroutine ends.
    BusyMark busy(self, _busy);
    auto signingIn = loginModel()->loginThird(thirdLoginType(platform), result->openId);
    const int outcome = co_await std::move(signingIn);
    if (!self)
        co_return;
    if (outcome == LoginModel::thirdSignedIn) {
        CommonLog::logInfo(QStringLiteral("thirdLogin success， type = ") + openPlatformText(platform));
        back(true);
        co_return;
    }
    // Only an unbound external account leads to the bind page; other outcomes end here and leave
    // the page open.
    if (outcome != LoginModel::thirdUnbound)
        co_return;
    ThirdRegisterData data;
    data.platform = platform;
    data.openId = result->openId;
    data.name = result->name;
    data.avatar = result->avatar;
    data.gender = result->gender;
    auto binding = LoginRoutes::gotoBindAccount(data);
    const bool bound = co_await std::move(binding);
    if (!bound || !self)
        co_return;
    showInfo(QStringLiteral("绑定成功，欢迎使用墨岚"));
    back(true);
}
