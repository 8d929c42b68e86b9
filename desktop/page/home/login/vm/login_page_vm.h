#pragma once

#include "code_flow_vm.h"
#include "module/open/open_platform.h"

#include <memory>

class LoginModel;
class OpenApi;
class Scheduler;

// The sign-in page: a phone number with a password or with a code sent by SMS (which also registers a
// number without an account), or an external account (QQ, WeChat, Weibo). A sign-in closes the
// sign-in window with true; a failure leaves the page as it was, signed out. One sign-in at a time:
// a tap while one runs does nothing.
class LoginPageVm : public CodeFlowVm
{
    Q_OBJECT

public:
    // The loginThird types of QQ, WeChat and Weibo.
    static int thirdLoginType(OpenPlatform platform);

    explicit LoginPageVm(QObject *parent = nullptr);
    // Code countdowns and the answer limit of the requests on `scheduler`.
    explicit LoginPageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~LoginPageVm() override;

    QList<BaseModel *> createModels() override;
    void dispose() override;

    bool codeSent() const { return _codeSent; }
    bool passwordMode() const { return _passwordMode; }
    bool agreed() const { return _agreed; }
    bool passwordVisible() const { return _passwordVisible; }
    bool loginEnabled() const { return buttonEnabled(); }
    bool busy() const { return _busy; }
    // "请输入您的账号密码，完成登录" or "未注册的手机号将自动注册".
    QString hintText() const;

    void setAgreed(bool agreed);
    void togglePasswordVisible();
    void togglePasswordMode();
    // Recomputes loginEnabled: both fields hold text.
    void fieldsChanged(const QString &phone, const QString &secret);

    QCoro::Task<> checkAndLogin(QString phone, QString secret);
    QCoro::Task<> loginByPassword(QString phone, QString password);
    QCoro::Task<> loginByValidCode(QString phone, QString code);
    QCoro::Task<> sendVerifyCode(QString phone);
    QCoro::Task<> thirdLogin(OpenPlatform platform);

protected:
    void onCodeSent(const std::optional<qint64> &flag) override;

private:
    LoginModel *loginModel() const;
    QCoro::Task<> signInWithCode(QString phone, QString code);
    QCoro::Task<> signInThird(OpenPlatform platform);
    QCoro::Task<> destroyAdapter();

    bool _codeSent = false;
    bool _passwordMode = true;
    bool _agreed = false;
    bool _passwordVisible = false;
    bool _busy = false;
    std::shared_ptr<OpenApi> _adapter;
};
