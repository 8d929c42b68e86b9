#pragma once

#include "page/base_view_model.h"

#include <optional>

class CodeCountdown;
class Scheduler;

// The second phone-change page ("修改手机号码"): an SMS code to the new number yields the valid ticket;
// with the verify ticket of the old phone it moves the account to the new number.
class ModifyPhonePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ModifyPhonePageVm(QObject *parent = nullptr);
    explicit ModifyPhonePageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ModifyPhonePageVm() override;

    QList<BaseModel *> createModels() override;
    void dispose() override;

    int countryCode() const { return _countryCode; }
    void setCountryCode(int code) { _countryCode = code; }
    bool counting() const;
    QString sendButtonText() const;
    bool confirmEnabled() const { return _confirmEnabled; }
    // The receiver the service named for the code sent (none before).
    const std::optional<QString> &receiver() const { return _receiver; }

    void fieldsChanged(const QString &phone, const QString &code);
    QCoro::Task<> sendValidCode(QString phone);
    void startCountDown(int seconds);
    void cancelTimer();
    QCoro::Task<> checkAndChange(QString code, QString verifyTicket);
    QCoro::Task<> changeAccount(QString verifyTicket, QString validTicket);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    CodeCountdown *_countdown;
    int _countryCode;
    std::optional<QString> _receiver;
    bool _confirmEnabled = false;
    bool _busy = false;
};
