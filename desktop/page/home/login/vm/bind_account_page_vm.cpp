/*
 * Turns an external sign-in into a registration with a proved phone number, in one or two presses
 * of the same button. The first press checks the SMS code and keeps its ticket; if the send answer
 * had flag 1, the page then moves to the password step and a second press registers, otherwise
 * registration follows at once. _registerData gathers the identity, ticket and password on the
 * way, and a successful registration leaves the page with true.
 */
#include "bind_account_page_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"
#include "model/account/login_model.h"

#include <QPointer>

int BindAccountPageVm::codeUsage(OpenPlatform platform)
{
    // The system sign-in falls out of the switch to 81 here, and to 6 in registerType.
    switch (platform) {
    case OpenPlatform::qq:
        return 51;
    case OpenPlatform::wx:
        return 61;
    case OpenPlatform::wb:
        return 71;
    case OpenPlatform::systemLogin:
        break;
    }
    return 81;
}

int BindAccountPageVm::registerType(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return 3;
    case OpenPlatform::wx:
        return 4;
    case OpenPlatform::wb:
        return 5;
    case OpenPlatform::systemLogin:
        break;
    }
    return 6;
}

BindAccountPageVm::BindAccountPageVm(QObject *parent)
    : BindAccountPageVm(Scheduler::system(), parent)
{ }

// The refusals of this page are information toasts; the usage follows the platform.
BindAccountPageVm::BindAccountPageVm(Scheduler &scheduler, QObject *parent)
    : CodeFlowVm(scheduler,
        {.check = CodeFlowKind::Check::typedNumber,
            .usage = codeUsage(ThirdRegisterData().platform),
            .emptyPhone = QStringLiteral("手机号不能为空！"),
            .infoToasts = true,
            .checksLength = true},
        parent)
{ }

BindAccountPageVm::~BindAccountPageVm() = default;

QList<BaseModel *> BindAccountPageVm::createModels()
{
    return {new AccountModel(scheduler()), new LoginModel(scheduler())};
}

void BindAccountPageVm::initState()
{
    CodeFlowVm::initState();
    const QVariant data = pageData();
    // Without fitting page data the default registration data stays, and with it the usage chosen
    // in the constructor.
    if (data.canConvert<ThirdRegisterData>())
        setRegisterData(data.value<ThirdRegisterData>());
}

void BindAccountPageVm::setRegisterData(ThirdRegisterData data)
{
    _registerData = std::move(data);
    // The constructor had to pick a usage before the platform was known, so it is set again here,
    // before a code is sent for this sign-in.
    setCodeUsage(codeUsage(_registerData.platform));
}

void BindAccountPageVm::fieldsChanged(const QString &phone, const QString &code)
{
    setButtonEnabled(!phone.isEmpty() && !code.isEmpty());
}

void BindAccountPageVm::passwordChanged(const QString &password)
{
    setButtonEnabled(!password.isEmpty());
}

void BindAccountPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

QCoro::Task<> BindAccountPageVm::bind(QString phone, QString code, QString password)
{
    // Only the arguments of the current step count: the password step ignores phone and code, the
    // earlier one ignores the password.
    if (_passwordStep) {
        auto registering = setPwdAndRegister(password);
        co_await std::move(registering);
    } else {
        auto checking = checkCode(phone, code);
        co_await std::move(checking);
    }
}

QCoro::Task<> BindAccountPageVm::sendValidCode(QString phone)
{
    return sendCode(std::move(phone));
}

void BindAccountPageVm::onCodeSent(const std::optional<qint64> &flag)
{
    // An answer without a flag compares unequal to 1, so it asks for no password.
    if (flag == 1)
        _needPassword = true;
}

QCoro::Task<> BindAccountPageVm::checkCode(QString phone, QString code)
{
    auto checking = checkSentCode(std::move(code), std::move(phone));
    const std::optional<CheckedCode> checked = co_await std::move(checking);
    // Covers a refusal, a failed check and a page that went during the wait, so no member may be
    // touched before this test.
    if (!checked)
        co_return;
    _registerData.ticket = checked->ticket;
    if (_needPassword) {
        // The password row shows, and the button waits for a password.
        _passwordStep = true;
        // The button was active for the phone and code; passwordChanged turns it on again once a
        // password is typed.
        setButtonEnabled(false);
        emit changed();
        co_return;
    }
    auto registering = setPwdAndRegister(std::nullopt);
    co_await std::move(registering);
}

QCoro::Task<> BindAccountPageVm::setPwdAndRegister(std::optional<QString> password)
{
    // The check that led here has already dropped its busy mark, as a coroutine's locals end
    // before its caller resumes; a mark still set belongs to another request.
    if (codeBusy())
        co_return;
    // A number that needs no password arrives with none and skips this rule.
    if (password && !LoginRules::isAccountPassword(*password)) {
        showInfo(QStringLiteral("请输入6-20位，字母、数字密码"));
        co_return;
    }
    _registerData.password = password;
    QPointer<BindAccountPageVm> self(this);
    // This page keeps the default oneAtATime, so sends and checks do nothing until this coroutine
    // ends.
    const BusyMark registering = markBusy();
    const ThirdRegisterData &data = _registerData;
    auto asking = models<LoginModel>()->registerThird(registerType(data.platform), data.openId, password,
        data.ticket.value_or(QString()), data.name, data.avatar, data.gender);
    const bool registered = co_await std::move(asking);
    if (registered && self)
        back(true);
}
