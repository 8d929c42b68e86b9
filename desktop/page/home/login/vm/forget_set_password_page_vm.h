#pragma once

#include "page/base_view_model.h"

class AccountModel;
class Scheduler;

// The second forgotten-password page: the new password, twice, sent with the ticket of the code check.
class ForgetSetPasswordPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ForgetSetPasswordPageVm(QObject *parent = nullptr);
    explicit ForgetSetPasswordPageVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    bool confirmEnabled() const { return _confirmEnabled; }
    bool passwordVisible() const { return _passwordVisible; }
    bool repeatVisible() const { return _repeatVisible; }

    // Recomputes confirmEnabled: both fields hold text.
    void fieldsChanged(const QString &password, const QString &repeat);
    void togglePasswordVisible();
    void toggleRepeatVisible();
    // Back with true once the service took the new password.
    QCoro::Task<> modifyPassword(QString password, QString repeat, QString ticket);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    bool _confirmEnabled = false;
    bool _passwordVisible = false;
    bool _repeatVisible = false;
    bool _busy = false;
};
