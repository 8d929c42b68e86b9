/*
 * Runs the sending and checking of a code as coroutines, with a countdown between sends. sendCode
 * filters the press, awaits requestCode, stores the receiver and handle, and starts the countdown;
 * checkSentCode applies the refusals of the page's CodeFlowKind and awaits requestCheck, which may
 * use what the send stored. BusyMark holds _sending or _requesting for the length of a request,
 * and a QPointer tells after the wait whether the view model still exists.
 */
#include "code_flow_vm.h"

#include "login_rules.h"
#include "model/account/account_model.h"

CodeFlowVm::BusyMark::BusyMark(QObject *owner, bool &flag)
    : _owner(owner)
    , _flag(flag)
{
    _flag = true;
}

CodeFlowVm::BusyMark::~BusyMark()
{
    // _flag refers to a member of the owner, so it must not be written once the owner is gone.
    if (_owner)
        _flag = false;
}

CodeFlowVm::CodeFlowVm(Scheduler &scheduler, CodeFlowKind kind, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
    , _kind(std::move(kind))
    , _countryCode(LoginRules::defaultCountryCode)
    , _countdown(LoginRules::initialCountdown)
{ }

CodeFlowVm::~CodeFlowVm()
{
    if (_timer)
        _scheduler.cancel(_timer);
}

void CodeFlowVm::dispose()
{
    BaseViewModel::dispose();
    cancelTimer();
}

QString CodeFlowVm::identity(const QString &phone) const
{
    return LoginRules::identity(_countryCode, phone);
}

QString CodeFlowVm::sendButtonText() const
{
    return _counting ? QString::number(_countdown) + QLatin1Char('s') : QStringLiteral("验证码");
}

void CodeFlowVm::startCountDown(int seconds)
{
    // Only the timer is cancelled, not through cancelTimer, so a restart emits changed once and
    // the button does not fall back to its idle text in between.
    if (_timer)
        _scheduler.cancel(_timer);
    // A negative answer counts as 0, which still shows "0s" for one second.
    _countdown = qMax(0, seconds);
    _counting = true;
    schedule();
    emit changed();
}

void CodeFlowVm::cancelTimer()
{
    if (_timer) {
        _scheduler.cancel(_timer);
        _timer = 0;
    }
    if (_counting) {
        _counting = false;
        emit changed();
    }
}

void CodeFlowVm::schedule()
{
    _timer = _scheduler.schedule(std::chrono::seconds(1), this, [this] { tick(); });
}

void CodeFlowVm::tick()
{
    _timer = 0;
    // From 2 the button reads "2s", "1s" and "0s"; the third tick finds 0 and stops, so a new code
    // can be sent after three seconds.
    if (_countdown != 0) {
        --_countdown;
        schedule();
    } else {
        _counting = false;
    }
    emit changed();
}

void CodeFlowVm::setButtonEnabled(bool enabled)
{
    // Pages call this on each edit; leaving early here spares them a refresh when nothing changed.
    if (_buttonEnabled == enabled)
        return;
    _buttonEnabled = enabled;
    emit changed();
}

void CodeFlowVm::refuse(const QString &text)
{
    if (_kind.infoToasts)
        showInfo(text);
    else
        showFail(text);
}

QCoro::Task<> CodeFlowVm::sendCode(QString phone)
{
    const bool noPhone = !_kind.emptyPhone.isEmpty() && phone.isEmpty();
    if (noPhone && _kind.emptyPhoneFirst) {
        refuse(_kind.emptyPhone);
        co_return;
    }
    // With emptyPhoneFirst off, a press during the countdown ends here silently, even with an
    // empty number; the refusal below shows only when a send could start.
    if (_counting || _sending || (_kind.oneAtATime && _requesting))
        co_return;
    if (noPhone) {
        refuse(_kind.emptyPhone);
        co_return;
    }
    QPointer<CodeFlowVm> self(this);
    const BusyMark sending(this, _sending);
    auto asking = requestCode(phone);
    const std::optional<SentCode> sent = co_await std::move(asking);
    // The view model may have gone during the wait, so self is tested before any member is used.
    if (!sent || !self)
        co_return;
    _receiver = sent->receiver;
    // Valid-code answers carry no handle, so a stored one is left as it is.
    if (sent->unique)
        _unique = sent->unique;
    onCodeSent(sent->flag);
    startCountDown(int(sent->countdown));
}

QCoro::Task<std::optional<CodeFlowVm::SentCode>> CodeFlowVm::requestCode(QString phone)
{
    AccountModel *account = models<AccountModel>();
    std::optional<SentCode> sent;
    if (_kind.check == CodeFlowKind::Check::sentUnique) {
        auto asking = account->sendVerifyCode(_kind.usage);
        const std::optional<SendVerifyCodeDto> answer = co_await std::move(asking);
        // Only a valid code brings a flag and only a verify code brings a handle; the other is
        // left empty.
        if (answer)
            sent = SentCode {answer->receiver, answer->unique, answer->countdown, std::nullopt};
    } else {
        auto asking = account->sendValidCode(_kind.usage, identity(phone));
        const std::optional<SendValidCodeDto> answer = co_await std::move(asking);
        if (answer)
            sent = SentCode {answer->receiver, std::nullopt, answer->countdown, answer->flag};
    }
    co_return sent;
}

QCoro::Task<std::optional<CodeFlowVm::CheckedCode>> CodeFlowVm::checkSentCode(QString code, QString phone)
{
    // These presses are dropped without a message, unlike the refusals below, which tell the user
    // what is wrong.
    if ((_kind.needsButton && !_buttonEnabled) || _requesting || (_kind.oneAtATime && _sending))
        co_return std::nullopt;
    if (!_kind.notCounting.isEmpty() && !_counting) {
        refuse(_kind.notCounting);
        co_return std::nullopt;
    }
    if (_kind.checksLength && code.size() < LoginRules::codeLength) {
        refuse(QStringLiteral("输入的位数小于6！"));
        co_return std::nullopt;
    }
    const bool sentUnique = _kind.check == CodeFlowKind::Check::sentUnique;
    // Each kind needs a different trace of the send: the handle for a verify code, the receiver
    // for a valid code.
    if (!_kind.notSent.isEmpty() && !(sentUnique ? _unique : _receiver)) {
        refuse(_kind.notSent);
        co_return std::nullopt;
    }
    QPointer<CodeFlowVm> self(this);
    const BusyMark checking(this, _requesting);
    auto asking = requestCheck(code, phone);
    const std::optional<CheckedCode> checked = co_await std::move(asking);
    if (!self)
        co_return std::nullopt;
    if (!checked && !_kind.checkFailed.isEmpty())
        showFail(_kind.checkFailed);
    co_return checked;
}

QCoro::Task<std::optional<CodeFlowVm::CheckedCode>> CodeFlowVm::requestCheck(QString code, QString phone)
{
    AccountModel *account = models<AccountModel>();
    std::optional<CheckedCode> checked;
    if (_kind.check == CodeFlowKind::Check::sentUnique) {
        auto asking = account->checkVerifyCode(_kind.usage, _unique.value_or(QString()), code);
        const std::optional<CheckVerifyCodeDto> answer = co_await std::move(asking);
        if (answer)
            checked = CheckedCode {answer->ticket, std::nullopt};
    } else {
        // With sentReceiver, editing the number after the send does not matter; with typedNumber
        // the code is checked against the number and calling code as they are now.
        const QString receiver = _kind.check == CodeFlowKind::Check::sentReceiver
            ? _receiver.value_or(QString())
            : identity(phone);
        auto asking = account->checkValidCode(_kind.usage, receiver, code);
        const std::optional<CheckValidCodeDto> answer = co_await std::move(asking);
        if (answer)
            checked = CheckedCode {answer->ticket, answer->flag};
    }
    co_return checked;
}
