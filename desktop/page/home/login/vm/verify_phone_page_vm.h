#pragma once

#include "page/base_view_model.h"

#include <optional>

class CodeCountdown;
class Scheduler;

// The first phone-change page ("验证原手机号"): an SMS code to the phone now bound yields the verify
// ticket that opens the page of the new number.
class VerifyPhonePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit VerifyPhonePageVm(QObject *parent = nullptr);
    explicit VerifyPhonePageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~VerifyPhonePageVm() override;

    QList<BaseModel *> createModels() override;
    void dispose() override;

    bool counting() const;
    int countdown() const;
    QString sendButtonText() const;
    bool verifyEnabled() const { return _verifyEnabled; }
    const std::optional<QString> &unique() const { return _unique; }

    void codeChanged(const QString &code);
    QCoro::Task<> sendVerifyCode();
    void startCountDown(int seconds);
    // Stops the countdown: the code button is free again.
    void cancelTimer();
    QCoro::Task<> checkVerifyCodeAndRouter(QString code);
    QCoro::Task<> gotoModifyPhonePage(QString ticket);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    CodeCountdown *_countdown;
    std::optional<QString> _unique;
    bool _verifyEnabled = false;
    bool _busy = false;
};
