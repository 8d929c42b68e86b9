#pragma once

#include "code_flow_vm.h"
#include "third_register_data.h"

class Scheduler;

// The bind-account page after an external sign-in that no account is bound to: a phone number proved
// with an SMS code; a number with an account gets the external identity, a new number also gets a
// password and becomes a new account. One registration request ends it, signed in.
class BindAccountPageVm : public CodeFlowVm
{
    Q_OBJECT

public:
    // The valid-code usage and the registration type of the platform: QQ 51/3, WeChat 61/4, Weibo 71/5.
    static int codeUsage(OpenPlatform platform);
    static int registerType(OpenPlatform platform);

    explicit BindAccountPageVm(QObject *parent = nullptr);
    explicit BindAccountPageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~BindAccountPageVm() override;

    QList<BaseModel *> createModels() override;
    // Takes the external sign-in from the page data.
    void initState() override;

    const ThirdRegisterData &registerData() const { return _registerData; }
    void setRegisterData(ThirdRegisterData data);
    bool needPassword() const { return _needPassword; }
    bool passwordStep() const { return _passwordStep; }
    bool bindEnabled() const { return buttonEnabled(); }
    bool passwordVisible() const { return _passwordVisible; }

    // bindEnabled follows the phone and code fields: both hold text.
    void fieldsChanged(const QString &phone, const QString &code);
    // bindEnabled follows the password field: it holds text.
    void passwordChanged(const QString &password);
    void togglePasswordVisible();
    // The button: the password in the password step, the code check before it.
    QCoro::Task<> bind(QString phone, QString code, QString password);
    QCoro::Task<> sendValidCode(QString phone);
    QCoro::Task<> checkCode(QString phone, QString code);
    QCoro::Task<> setPwdAndRegister(std::optional<QString> password);

protected:
    void onCodeSent(const std::optional<qint64> &flag) override;

private:
    ThirdRegisterData _registerData;
    bool _needPassword = false;
    bool _passwordStep = false;
    bool _passwordVisible = false;
};
