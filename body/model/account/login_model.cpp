/*
 * Signs users in by phone or external account, or registers an external identity, and then makes
 * the resulting account current. The free coroutines first get a sign-in answer from the service
 * under a time limit, then pass it to `takeOver`, which checks it and logs the account in. Both
 * steps run inside one waited task, so the dialog covers the account switch too and an error in
 * either step makes the operation fail.
 */
#include "model/account/login_model.h"

#include "data/api/api_error.h"
#include "data/api/app_api.h"
#include "entity/dto/login_dto.h"
#include "entity/po/account_po.h"
#include "module/account/master.h"
#include "module/account/master_env.h"
#include "page/base_view_model.h"
#include "util/app_exception.h"

namespace {

QCoro::Task<> signInEasy(AppApi &app, Scheduler &scheduler, LoginRo ro)
{
    LoginDto login;
    {
        // The inner scope ends the limit once the answer is in. Without it the 30 seconds would go
        // on running through the account switch below.
        AnswerLimit limit(scheduler);
        login = co_await app.loginEasy(ro, limit.token());
    }
    co_await LoginModel::takeOver(login);
}

// The outcome of an external sign-in: signed in, or the service knows no account for the identity.
QCoro::Task<int> signInThird(AppApi &app, Scheduler &scheduler, qint64 type, QString identity)
{
    // Fetched before the limit starts, so the time it takes is not counted against the answer.
    const QString device = co_await app.deviceName();
    std::optional<LoginDto> login;
    bool unbound = false;
    {
        AnswerLimit limit(scheduler);
        try {
            login = co_await app.login(type, identity, device, limit.token());
        } catch (const ApiError &error) {
            // Only code 1102 is turned into an outcome; other errors go on to the wait and end as
            // `thirdFailed`.
            if (error.code() != LoginModel::unboundCode)
                throw;
            // A flag is set because `login` stays empty in this case: the function must return
            // before `*login` is read below.
            unbound = true;
        }
    }
    if (unbound)
        co_return int(LoginModel::thirdUnbound);
    co_await LoginModel::takeOver(*login);
    co_return int(LoginModel::thirdSignedIn);
}

QCoro::Task<> registerFromThird(AppApi &app, Scheduler &scheduler, qint64 type, QString identity,
    std::optional<QString> password, QString ticket, QString name, QString avatar, qint64 gender)
{
    const QString device = co_await app.deviceName();
    LoginDto login;
    {
        AnswerLimit limit(scheduler);
        login = co_await app.registerAccount(
            type, identity, password, ticket, name, avatar, gender, device, limit.token());
    }
    co_await LoginModel::takeOver(login);
}

} // namespace

QCoro::Task<> LoginModel::takeOver(LoginDto login)
{
    // Checked before any account state is touched, so an answer with uid 0 or an unusable token
    // leaves the current account as it is.
    if (login.uid <= 0 || !AccountPo::isSignedInToken(login.token))
        throw AppException(QStringLiteral("登录信息无效，请重试"));
    AccountPo account;
    account.fromDto(login, Master::env());
    // Awaited, so callers resume only after the login has finished.
    co_await Master::login(account);
}

QCoro::Task<bool> LoginModel::loginEasy(LoginRo ro)
{
    auto call = [this, ro] { return signInEasy(app(), scheduler(), ro); };
    auto waiting = owner().waiting(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<int> LoginModel::loginThird(qint64 type, QString identity)
{
    auto call = [this, type, identity] { return signInThird(app(), scheduler(), type, identity); };
    auto waiting = owner().waitingData(std::move(call));
    const std::optional<int> outcome = co_await std::move(waiting);
    // None means the call threw and the failure was shown. An unbound identity arrives as the
    // ordinary value 2, so no failure toast appears for it.
    co_return outcome.value_or(int(thirdFailed));
}

QCoro::Task<bool> LoginModel::registerThird(qint64 type, QString identity, std::optional<QString> password,
    QString ticket, QString name, QString avatar, qint64 gender)
{
    auto call = [this, type, identity, password, ticket, name, avatar, gender] {
        return registerFromThird(app(), scheduler(), type, identity, password, ticket, name, avatar, gender);
    };
    auto waiting = owner().waiting(std::move(call));
    co_return co_await std::move(waiting);
}
