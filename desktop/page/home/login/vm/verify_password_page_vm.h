#pragma once

#include "page/base_view_model.h"

class Scheduler;

// The password check of a forgotten pattern ("验证账号密码"): the right account password removes the
// pattern lock and closes the sign-in window with true.
class VerifyPasswordPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit VerifyPasswordPageVm(QObject *parent = nullptr);
    explicit VerifyPasswordPageVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    bool verifyEnabled() const { return _verifyEnabled; }
    bool passwordVisible() const { return _passwordVisible; }
    void passwordChanged(const QString &password);
    void togglePasswordVisible();
    QCoro::Task<> verifyAccount(QString password);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    bool _verifyEnabled = false;
    bool _passwordVisible = false;
    bool _busy = false;
};
