/*
 * Runs the account pages' code, password and phone requests against the app service while a
 * waiting dialog is up. Each operation is a pair: a free coroutine that makes one service call
 * under its own time limit, and a method that wraps this coroutine in a lambda and hands it to the
 * view model. Requests with an answer go through `waitingData` and yield an optional; the others
 * go through `waiting` and yield a bool.
 */
#include "model/account/account_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

// The texts are taken by value because the coroutine suspends: they live in its frame until the
// answer is there, whatever the caller does with its own copies.
QCoro::Task<SendValidCodeDto> sendValid(AppApi &app, Scheduler &scheduler, qint64 usage, QString receiver)
{
    AnswerLimit limit(scheduler);
    // Awaiting here, rather than returning the inner task, keeps `limit` and its token alive until
    // the answer has arrived. Returned unawaited, the task would be left with a deleted token.
    co_return co_await app.sendValidCode(usage, receiver, limit.token());
}

QCoro::Task<CheckValidCodeDto> checkValid(
    AppApi &app, Scheduler &scheduler, qint64 usage, QString receiver, QString code)
{
    AnswerLimit limit(scheduler);
    co_return co_await app.checkValidCode(usage, receiver, code, limit.token());
}

QCoro::Task<SendVerifyCodeDto> sendVerify(AppApi &app, Scheduler &scheduler, qint64 usage)
{
    AnswerLimit limit(scheduler);
    co_return co_await app.sendVerifyCode(usage, limit.token());
}

QCoro::Task<CheckVerifyCodeDto> checkVerify(
    AppApi &app, Scheduler &scheduler, qint64 usage, QString unique, QString code)
{
    AnswerLimit limit(scheduler);
    co_return co_await app.checkVerifyCode(usage, unique, code, limit.token());
}

QCoro::Task<> forget(AppApi &app, Scheduler &scheduler, QString password, QString ticket)
{
    AnswerLimit limit(scheduler);
    co_await app.forgetSetPassword(password, ticket, limit.token());
}

QCoro::Task<> change(AppApi &app, Scheduler &scheduler, QString password, QString ticket)
{
    AnswerLimit limit(scheduler);
    co_await app.changePassword(password, ticket, limit.token());
}

QCoro::Task<> changePhone(AppApi &app, Scheduler &scheduler, QString verifyTicket, QString validTicket)
{
    AnswerLimit limit(scheduler);
    co_await app.changeAccount(verifyTicket, validTicket, limit.token());
}

QCoro::Task<> verify(AppApi &app, Scheduler &scheduler, QString password)
{
    AnswerLimit limit(scheduler);
    co_await app.verifyAccount(password, limit.token());
}

} // namespace

QCoro::Task<std::optional<SendValidCodeDto>> AccountModel::sendValidCode(qint64 usage, QString receiver)
{
    // `app()` is called inside the lambda so that its exception counts as a failure of the waited
    // call. The lambda is no coroutine itself; it copies its captures into the parameters of the
    // one it starts.
    auto call = [this, usage, receiver] { return sendValid(app(), scheduler(), usage, receiver); };
    // `owner()` runs outside the waited call: on an unbound model its exception reaches whoever
    // awaits this operation, instead of becoming an empty answer.
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<CheckValidCodeDto>> AccountModel::checkValidCode(
    qint64 usage, QString receiver, QString code)
{
    auto call
        = [this, usage, receiver, code] { return checkValid(app(), scheduler(), usage, receiver, code); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<SendVerifyCodeDto>> AccountModel::sendVerifyCode(qint64 usage)
{
    auto call = [this, usage] { return sendVerify(app(), scheduler(), usage); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<CheckVerifyCodeDto>> AccountModel::checkVerifyCode(
    qint64 usage, QString unique, QString code)
{
    auto call = [this, usage, unique, code] { return checkVerify(app(), scheduler(), usage, unique, code); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> AccountModel::forgetSetPassword(QString password, QString ticket)
{
    BaseViewModel &vm = owner();
    // The page can go away while the request runs. The guarded pointer turns null then, whereas
    // the plain reference `vm` must not be used after the wait.
    QPointer<BaseViewModel> self(&vm);
    auto call = [this, password, ticket] { return forget(app(), scheduler(), password, ticket); };
    auto waiting = vm.waiting(std::move(call));
    const bool done = co_await std::move(waiting);
    // The toast needs both a success and a living view model; a failure has already been shown by
    // the wait. The result is returned even when the page is gone.
    if (done && self)
        self->showInfo(QStringLiteral("修改成功"));
    co_return done;
}

QCoro::Task<bool> AccountModel::changePassword(QString password, QString ticket)
{
    BaseViewModel &vm = owner();
    QPointer<BaseViewModel> self(&vm);
    auto call = [this, password, ticket] { return change(app(), scheduler(), password, ticket); };
    auto waiting = vm.waiting(std::move(call));
    const bool done = co_await std::move(waiting);
    if (done && self)
        self->showInfo(QStringLiteral("修改成功"));
    co_return done;
}

QCoro::Task<bool> AccountModel::changeAccount(QString verifyTicket, QString validTicket)
{
    // Both tickets must be in hand before this call, which passes them on unchecked. Success shows
    // no message here, unlike the two password operations, so that is left to the caller.
    auto call = [this, verifyTicket, validTicket] {
        return changePhone(app(), scheduler(), verifyTicket, validTicket);
    };
    auto waiting = owner().waiting(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> AccountModel::verifyAccount(QString password)
{
    auto call = [this, password] { return verify(app(), scheduler(), password); };
    auto waiting = owner().waiting(std::move(call));
    co_return co_await std::move(waiting);
}
