#pragma once

#include "entity/ro/login_ro.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <optional>

struct LoginDto;

// Sign-in and registration: by phone (password or valid code), by an external account, and a new
// account made from an external account. Each runs behind its view model's waiting dialog, which stays
// up until the account switch is done: when an operation answers success the new account is current
// everywhere. A failure is shown once as a failure toast; nothing is half signed in.
class LoginModel : public AppCallModel
{
    Q_OBJECT

public:
    // The service's answer to an external identity that no account is bound to.
    static constexpr int unboundCode = 1102;
    enum ThirdOutcome { thirdFailed = 0, thirdSignedIn = 1, thirdUnbound = 2 };

    using AppCallModel::AppCallModel;

    QCoro::Task<bool> loginEasy(LoginRo ro);
    // thirdSignedIn, thirdUnbound (code 1102, nothing shown) or thirdFailed (shown).
    QCoro::Task<int> loginThird(qint64 type, QString identity);
    QCoro::Task<bool> registerThird(qint64 type, QString identity, std::optional<QString> password,
        QString ticket, QString name, QString avatar, qint64 gender);

    // Makes the account of a sign-in answer current (the account state's login). An answer without
    // an account id or without a login token is refused.
    static QCoro::Task<> takeOver(LoginDto login);
};
