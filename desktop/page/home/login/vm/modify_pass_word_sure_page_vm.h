#pragma once

#include "page/base_view_model.h"

class Scheduler;

// The second password-change page ("修改密码"): the new password, twice, sent with the ticket of the
// code check; a change taken by the service returns to the home page, which closes the sign-in window.
class ModifyPassWordSurePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ModifyPassWordSurePageVm(QObject *parent = nullptr);
    explicit ModifyPassWordSurePageVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    bool confirmEnabled() const { return _confirmEnabled; }
    void fieldsChanged(const QString &password, const QString &repeat);
    QCoro::Task<> modifyPassword(QString password, QString repeat, QString ticket);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    bool _confirmEnabled = false;
    bool _busy = false;
};
