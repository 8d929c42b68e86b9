#include "bind_account_page_vm.h"

#include "code_countdown.h"
#include "login_rules.h"
#include "model/account/account_model.h"
#include "model/account/login_model.h"

#include <QPointer>

int BindAccountPageVm::codeUsage(OpenPlatform platform)
{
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

BindAccountPageVm::BindAccountPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _countdown(new CodeCountdown(scheduler, this))
    , _countryCode(LoginRules::defaultCountryCode)
{
    connect(_countdown, &CodeCountdown::changed, this, &BindAccountPageVm::changed);
}

BindAccountPageVm::~BindAccountPageVm() = default;

QList<BaseModel *> BindAccountPageVm::createModels()
{
    return {new AccountModel(_scheduler), new LoginModel(_scheduler)};
}

void BindAccountPageVm::initState()
{
    BaseViewModel::initState();
    const QVariant data = pageData();
    if (data.canConvert<ThirdRegisterData>())
        _registerData = data.value<ThirdRegisterData>();
}

void BindAccountPageVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

bool BindAccountPageVm::counting() const
{
    return _countdown->counting();
}

int BindAccountPageVm::countdown() const
{
    return _countdown->countdown();
}

QString BindAccountPageVm::sendButtonText() const
{
    return _countdown->buttonText();
}

void BindAccountPageVm::fieldsChanged(const QString &phone, const QString &code)
{
    const bool enabled = !phone.isEmpty() && !code.isEmpty();
    if (_bindEnabled == enabled)
        return;
    _bindEnabled = enabled;
    emit changed();
}

void BindAccountPageVm::passwordChanged(const QString &password)
{
    const bool enabled = !password.isEmpty();
    if (_bindEnabled == enabled)
        return;
    _bindEnabled = enabled;
    emit changed();
}

void BindAccountPageVm::togglePasswordVisible()
{
    _passwordVisible = !_passwordVisible;
    emit changed();
}

QCoro::Task<> BindAccountPageVm::bind(QString phone, QString code, QString password)
{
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
    if (counting() || _busy)
        co_return;
    if (phone.isEmpty()) {
        showInfo(QStringLiteral("手机号不能为空！"));
        co_return;
    }
    QPointer<BindAccountPageVm> self(this);
    _busy = true;
    auto asking = model<AccountModel>()->sendValidCode(
        codeUsage(_registerData.platform), LoginRules::identity(_countryCode, phone));
    const std::optional<SendValidCodeDto> sent = co_await std::move(asking);
    if (!self)
        co_return;
    _busy = false;
    if (!sent)
        co_return;
    if (sent->flag == 1)
        _needPassword = true;
    startCountDown(int(sent->countdown));
}

QCoro::Task<> BindAccountPageVm::checkCode(QString phone, QString code)
{
    if (!_bindEnabled || _busy)
        co_return;
    if (code.size() < LoginRules::codeLength) {
        showInfo(QStringLiteral("输入的位数小于6！"));
        co_return;
    }
    QPointer<BindAccountPageVm> self(this);
    _busy = true;
    auto checking = model<AccountModel>()->checkValidCode(
        codeUsage(_registerData.platform), LoginRules::identity(_countryCode, phone), code);
    const std::optional<CheckValidCodeDto> checked = co_await std::move(checking);
    if (!self)
        co_return;
    _busy = false;
    if (!checked)
        co_return;
    _registerData.ticket = checked->ticket;
    if (_needPassword) {
        _passwordStep = true;
        _bindEnabled = false;
        emit changed();
        co_return;
    }
    auto registering = setPwdAndRegister(std::nullopt);
    co_await std::move(registering);
}

QCoro::Task<> BindAccountPageVm::setPwdAndRegister(std::optional<QString> password)
{
    if (_busy)
        co_return;
    if (password && !LoginRules::isAccountPassword(*password)) {
        showInfo(QStringLiteral("请输入6-20位，字母、数字密码"));
        co_return;
    }
    _registerData.password = password;
    QPointer<BindAccountPageVm> self(this);
    _busy = true;
    const ThirdRegisterData &data = _registerData;
    auto registering = models<LoginModel>()->registerThird(registerType(data.platform), data.openId, password,
        data.ticket.value_or(QString()), data.name, data.avatar, data.gender);
    const bool registered = co_await std::move(registering);
    if (!self)
        co_return;
    _busy = false;
    if (registered)
        back(true);
}

void BindAccountPageVm::startCountDown(int seconds)
{
    _countdown->start(seconds);
}

void BindAccountPageVm::cancelTimer()
{
    _countdown->cancel();
}
