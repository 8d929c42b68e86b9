/*
 * Gives the account models their service client, their view model and a time limit for answers.
 * Operations fetch the client through `app()` and put an `AnswerLimit` on the stack of the
 * coroutine that awaits the service, passing its token along with the call.
 */
#include "model/account/app_call_model.h"

#include "data/api/api_cancel_token.h"
#include "data/api/api_wrapper.h"
#include "page/base_view_model.h"
#include "tool/event/scheduler.h"
#include "util/app_exception.h"

AppCallModel::AppCallModel(QObject *parent)
    : BaseModel(parent)
    , _scheduler(&Scheduler::system())
{ }

AppCallModel::AppCallModel(Scheduler &scheduler, QObject *parent)
    : BaseModel(parent)
    , _scheduler(&scheduler)
{ }

AppCallModel::AppCallModel(AppApi &app, Scheduler &scheduler, QObject *parent)
    : BaseModel(parent)
    , _app(&app)
    , _scheduler(&scheduler)
{ }

BaseViewModel &AppCallModel::owner() const
{
    // The class name comes from the dynamic type, so an unbound login model reports "LoginModel is
    // unbound".
    if (!vm())
        throw AppException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" is unbound"));
    return *vm();
}

AppApi &AppCallModel::app() const
{
    // A client given at construction wins and needs no installed wrapper. Otherwise the program's
    // client is looked up on every call, so a model built before the installation works
    // afterwards.
    if (_app)
        return *_app;
    // A page shown before the account started has no REST client yet: a failure, not a crash.
    if (!ApiWrapper::isInstalled())
        throw AppException(QStringLiteral("服务尚未就绪"));
    return api().app();
}

AnswerLimit::AnswerLimit(Scheduler &scheduler)
    : _token(new ApiCancelToken)
{
    // The callback captures the token itself, not this object, and the token is also the timer's
    // context: after 30000 ms it cancels the call, unless the token was deleted first.
    ApiCancelToken *token = _token;
    scheduler.schedule(std::chrono::milliseconds(AppCallModel::answerLimitMs), token,
        [token] { token->cancel(QStringLiteral("响应超时，请检查您的网络设置")); });
}

AnswerLimit::~AnswerLimit()
{
    // The scheduler's pending callback dies with its context.
    delete _token;
}
