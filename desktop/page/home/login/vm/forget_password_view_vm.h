#pragma once

#include "code_flow_vm.h"

class Scheduler;

// The first forgotten-password page: the phone number proved with an SMS code; the service's ticket
// opens the page that sets the new password.
class ForgetPasswordViewVm : public CodeFlowVm
{
    Q_OBJECT

public:
    explicit ForgetPasswordViewVm(QObject *parent = nullptr);
    explicit ForgetPasswordViewVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~ForgetPasswordViewVm() override;

    QList<BaseModel *> createModels() override;

    bool verifyEnabled() const { return buttonEnabled(); }

    // Recomputes verifyEnabled: both fields hold text.
    void fieldsChanged(const QString &phone, const QString &code);
    QCoro::Task<> sendValidCode(QString phone);
    QCoro::Task<> checkCodeAndGoToSetPage(QString code);
};
