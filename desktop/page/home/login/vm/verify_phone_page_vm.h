#pragma once

#include "code_flow_vm.h"

class Scheduler;

// The first phone-change page ("验证原手机号"): an SMS code to the phone now bound yields the verify
// ticket that opens the page of the new number.
class VerifyPhonePageVm : public CodeFlowVm
{
    Q_OBJECT

public:
    explicit VerifyPhonePageVm(QObject *parent = nullptr);
    explicit VerifyPhonePageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~VerifyPhonePageVm() override;

    QList<BaseModel *> createModels() override;

    bool verifyEnabled() const { return buttonEnabled(); }

    void codeChanged(const QString &code);
    QCoro::Task<> sendVerifyCode();
    QCoro::Task<> checkVerifyCodeAndRouter(QString code);
    // Frees the code button for the way back, then opens the page of the new number.
    QCoro::Task<> gotoModifyPhonePage(QString ticket);
};
