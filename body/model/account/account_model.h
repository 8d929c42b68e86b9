#pragma once

#include "entity/dto/check_valid_code_dto.h"
#include "entity/dto/check_verify_code_dto.h"
#include "entity/dto/send_valid_code_dto.h"
#include "entity/dto/send_verify_code_dto.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <optional>

// The code and password requests of the account pages: valid codes sent to any phone number, verify
// codes sent to the account's own phone, the forgotten-password reset, the password and phone changes
// and the password check. Each runs behind its view model's waiting dialog; a failure is shown once
// as a failure toast and the operation answers none or false.
class AccountModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    QCoro::Task<std::optional<SendValidCodeDto>> sendValidCode(qint64 usage, QString receiver);
    QCoro::Task<std::optional<CheckValidCodeDto>> checkValidCode(
        qint64 usage, QString receiver, QString code);
    QCoro::Task<std::optional<SendVerifyCodeDto>> sendVerifyCode(qint64 usage);
    QCoro::Task<std::optional<CheckVerifyCodeDto>> checkVerifyCode(
        qint64 usage, QString unique, QString code);
    // "修改成功" after the waiting dialog has closed.
    QCoro::Task<bool> forgetSetPassword(QString password, QString ticket);
    // "修改成功" after the waiting dialog has closed.
    QCoro::Task<bool> changePassword(QString password, QString ticket);
    QCoro::Task<bool> changeAccount(QString verifyTicket, QString validTicket);
    QCoro::Task<bool> verifyAccount(QString password);
};
