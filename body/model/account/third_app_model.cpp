/*
 * Binds an external identity to the account through the app service, behind the view model's
 * waiting dialog and under the answer time limit.
 */
#include "model/account/third_app_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

QCoro::Task<> bind(
    AppApi &app, Scheduler &scheduler, qint64 type, QString identity, std::optional<QString> hint)
{
    AnswerLimit limit(scheduler);
    co_await app.bindThirdAccount(type, identity, hint, limit.token());
}

} // namespace

QCoro::Task<bool> ThirdAppModel::bindThirdAccount(qint64 type, QString identity, std::optional<QString> hint)
{
    // The optional `hint` is passed on even when empty; a missing client throws inside the waited
    // call and so gives false.
    auto call = [this, type, identity, hint] { return bind(app(), scheduler(), type, identity, hint); };
    auto waiting = owner().waiting(std::move(call));
    co_return co_await std::move(waiting);
}
