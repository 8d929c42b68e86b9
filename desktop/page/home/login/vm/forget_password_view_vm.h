#pragma once

#include "page/base_view_model.h"

#include <optional>

class AccountModel;
class CodeCountdown;
class Scheduler;

// The first forgotten-password page: the phone number proved with an SMS code; the service's ticket
// opens the page that sets the new password.
class ForgetPasswordViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ForgetPasswordViewVm(QObject *parent = nullptr);
    explicit ForgetPasswordViewVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ForgetPasswordViewVm() override;

    QList<BaseModel *> createModels() override;
    void dispose() override;

    int countryCode() const { return _countryCode; }
    void setCountryCode(int code) { _countryCode = code; }
    bool counting() const;
    int countdown() const;
    QString sendButtonText() const;
    const std::optional<QString> &receiver() const { return _receiver; }
    bool verifyEnabled() const { return _verifyEnabled; }

    // Recomputes verifyEnabled: both fields hold text.
    void fieldsChanged(const QString &phone, const QString &code);
    QCoro::Task<> sendValidCode(QString phone);
    QCoro::Task<> checkCodeAndGoToSetPage(QString code);
    void startCountDown(int seconds);
    void cancelTimer();

signals:
    void changed();

private:
    Scheduler &_scheduler;
    CodeCountdown *_countdown;
    int _countryCode;
    std::optional<QString> _receiver;
    bool _verifyEnabled = false;
    bool _busy = false;
};
