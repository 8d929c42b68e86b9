#pragma once

#include "page/base_view_model.h"

#include <optional>

class AccountModel;
class CodeCountdown;
class Scheduler;

// The first password-change page ("安全验证"): an SMS code to the account's own phone proves that the
// user holds it; the ticket of the check opens the page that sets the new password. The countdown
// goes on while that page shows and stops when this page closes.
class ModifyPassWordPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ModifyPassWordPageVm(QObject *parent = nullptr);
    explicit ModifyPassWordPageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ModifyPassWordPageVm() override;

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
    void cancelTimer();
    QCoro::Task<> checkVerifyCodeAndRouter(QString code);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    CodeCountdown *_countdown;
    std::optional<QString> _unique;
    bool _verifyEnabled = false;
    bool _busy = false;
};
