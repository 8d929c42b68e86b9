#pragma once

#include "code_flow_vm.h"

class Scheduler;

// The first password-change page ("安全验证"): an SMS code to the account's own phone proves that the
// user holds it; the ticket of the check opens the page that sets the new password. The countdown
// goes on while that page shows and stops when this page closes.
class ModifyPassWordPageVm : public CodeFlowVm
{
    Q_OBJECT

public:
    explicit ModifyPassWordPageVm(QObject *parent = nullptr);
    explicit ModifyPassWordPageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ModifyPassWordPageVm() override;

    QList<BaseModel *> createModels() override;

    bool verifyEnabled() const { return buttonEnabled(); }

    void codeChanged(const QString &code);
    QCoro::Task<> sendVerifyCode();
    QCoro::Task<> checkVerifyCodeAndRouter(QString code);
};
