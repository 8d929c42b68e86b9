#pragma once

#include "desktop/page/home/login/vm/open_attempt.h"
#include "module/open/open_platform.h"
#include "page/base_view_model.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class Scheduler;

// "账号与安全": the bound phone, the password, the QQ, WeChat and Weibo bindings, the pattern lock and
// the login devices. Binding runs the external sign-in and sends its identity; unbinding asks first.
class AccountBindPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    // Binding types of the three external accounts.
    static constexpr int qqType = 3;
    static constexpr int wxType = 4;
    static constexpr int wbType = 5;

    explicit AccountBindPageVm(QObject *parent = nullptr);
    explicit AccountBindPageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~AccountBindPageVm() override;

    QList<BaseModel *> createModels() override;
    void initState() override;
    void dispose() override;

    // The page's question before an unbinding ("解除绑定"); true: go on. Set by the page.
    std::function<QCoro::Task<bool>()> confirmUnbind;

    bool gestureOn() const { return _gestureOn; }
    static OpenPlatform platformOf(int type);
    // The bound account's name of the type's row, empty when none.
    static QString boundName(int type);

    QCoro::Task<> bindOrUnbindThirdAccount(bool bind, int type);
    QCoro::Task<> gestureChanged(bool value);
    // "更换" of the phone and of the password, "管理" of the devices.
    QCoro::Task<> changePhone();
    QCoro::Task<> changePassword();
    QCoro::Task<> manageDevices();

signals:
    void changed();

private:
    QCoro::Task<> bind(int type);
    QCoro::Task<> unbind(int type);
    QCoro::Task<> refreshAccount();

    Scheduler &_scheduler;
    // The sign-in through an outside platform's window.
    OpenAttempt *_open;
    bool _gestureOn = false;
    bool _busy = false;
};
