#pragma once

#include "page/base_view_model.h"
#include "tool/event/scheduler.h"

#include <QPointer>
#include <QString>

#include <optional>

// What one page's code button sends and what its check refuses, in the page's own words.
struct CodeFlowKind
{
    enum class Check {
        // A valid code to the number typed, checked against the number typed at the check.
        typedNumber,
        // A valid code to the number typed, checked against the receiver the send answer named.
        sentReceiver,
        // A verify code to the account's own phone, checked with the handle of the send answer.
        sentUnique,
    };

    Check check = Check::typedNumber;
    int usage = 0;
    // The refusal of an empty number (valid codes); with emptyPhoneFirst it is shown even while the
    // countdown runs.
    QString emptyPhone {};
    bool emptyPhoneFirst = false;
    // While a send, a check or one of the page's own requests runs, the others do nothing; otherwise
    // only a second send while one runs, and a second check, do nothing.
    bool oneAtATime = true;
    // Refusals are information toasts instead of failure toasts.
    bool infoToasts = false;
    // A check does nothing while the page's button is inactive.
    bool needsButton = true;
    // Refusals of a check, in this order (empty or false: not made): no countdown running, a code
    // shorter than six digits, no code sent yet.
    QString notCounting {};
    bool checksLength = false;
    QString notSent {};
    // A failure toast after the service's own message when a check fails (empty: none).
    QString checkFailed {};
};

// The view model of a page with an SMS-code button: sending a code, the countdown before another
// may be sent, and checking the code typed. The button reads "<seconds>s" from the seconds the
// service answered down to "0s", and "验证码" again one second later; a press while counting sends
// nothing; the countdown runs on a scheduler (a test moves its clock) and stops when the page goes.
// Each page says in its CodeFlowKind what it sends and refuses, and adds what follows a check.
class CodeFlowVm : public BaseViewModel
{
    Q_OBJECT

public:
    // A check the service accepted.
    struct CheckedCode
    {
        QString ticket;
        std::optional<qint64> flag;
    };

    // Marks a flag for as long as it lives; clears it at its end while its owner lives.
    class BusyMark
    {
    public:
        BusyMark(QObject *owner, bool &flag);
        ~BusyMark();
        BusyMark(const BusyMark &) = delete;
        BusyMark &operator=(const BusyMark &) = delete;

    private:
        QPointer<QObject> _owner;
        bool &_flag;
    };

    ~CodeFlowVm() override;

    // Stops the countdown with the page.
    void dispose() override;

    const CodeFlowKind &codeKind() const { return _kind; }
    int countryCode() const { return _countryCode; }
    void setCountryCode(int code) { _countryCode = code; }
    // The number as sent: as typed for the calling code 86, else the calling code, "+" and the number.
    QString identity(const QString &phone) const;

    int countdown() const { return _countdown; }
    bool counting() const { return _counting; }
    // "<seconds>s" while counting, else "验证码".
    QString sendButtonText() const;
    // Where the service said it sent the last code, and that code's handle (verify codes); none before.
    const std::optional<QString> &receiver() const { return _receiver; }
    const std::optional<QString> &unique() const { return _unique; }

    // Counts down from `seconds`, one a second.
    void startCountDown(int seconds);
    // Stops counting; the seconds stay.
    void cancelTimer();

signals:
    // Any of the page's values changed.
    void changed();

protected:
    CodeFlowVm(Scheduler &scheduler, CodeFlowKind kind, QObject *parent);

    Scheduler &scheduler() const { return _scheduler; }
    void setCodeUsage(int usage) { _kind.usage = usage; }

    // The page's button (验证, 确定, 绑定, 登录) in its active look.
    bool buttonEnabled() const { return _buttonEnabled; }
    void setButtonEnabled(bool enabled);

    // Sends a code to `phone` (unused for verify codes) and starts the countdown from the answer.
    QCoro::Task<> sendCode(QString phone);
    // A code was sent, just before its countdown starts; `flag` is the valid-code answer's.
    virtual void onCodeSent(const std::optional<qint64> &flag) { Q_UNUSED(flag) }
    // Checks `code` (with `phone` where the kind checks the number typed): the service's answer, or
    // none after a refusal or a failure (both shown), after a press that does nothing, and when the
    // page went meanwhile.
    QCoro::Task<std::optional<CheckedCode>> checkSentCode(QString code, QString phone);

    // A send, a check or the page's own request runs.
    bool codeBusy() const { return _sending || _requesting; }
    // Marks the page's own request running, as a check is: a page that runs one at a time refuses
    // sends and checks meanwhile.
    BusyMark markBusy() { return BusyMark(this, _requesting); }

private:
    struct SentCode
    {
        QString receiver;
        std::optional<QString> unique;
        qint64 countdown = 0;
        std::optional<qint64> flag;
    };

    QCoro::Task<std::optional<SentCode>> requestCode(QString phone);
    QCoro::Task<std::optional<CheckedCode>> requestCheck(QString code, QString phone);
    void refuse(const QString &text);
    void schedule();
    void tick();

    Scheduler &_scheduler;
    CodeFlowKind _kind;
    int _countryCode;
    int _countdown;
    bool _counting = false;
    Scheduler::Id _timer = 0;
    std::optional<QString> _receiver;
    std::optional<QString> _unique;
    bool _buttonEnabled = false;
    bool _sending = false;
    bool _requesting = false;
};
