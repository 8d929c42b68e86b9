#pragma once

#include "code_flow_vm.h"

class Scheduler;

// The second phone-change page ("修改手机号码"): an SMS code to the new number yields the valid ticket;
// with the verify ticket of the old phone it moves the account to the new number.
class ModifyPhonePageVm : public CodeFlowVm
{
    Q_OBJECT

public:
    explicit ModifyPhonePageVm(QObject *parent = nullptr);
    explicit ModifyPhonePageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ModifyPhonePageVm() override;

    QList<BaseModel *> createModels() override;

    bool confirmEnabled() const { return buttonEnabled(); }

    void fieldsChanged(const QString &phone, const QString &code);
    QCoro::Task<> sendValidCode(QString phone);
    QCoro::Task<> checkAndChange(QString code, QString verifyTicket);
    QCoro::Task<> changeAccount(QString verifyTicket, QString validTicket);
};
