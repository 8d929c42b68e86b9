/*
 * Compares the newest release known to the app service with this build's version code and passes a
 * newer one to the app life cycle, after an optional delay. checkUpdate does the work and returns
 * the release; checkUpdateSilent starts it detached and turns a failure into a log line. The REST
 * client is looked up through app() at each check, so a model can be made before that client is
 * installed.
 */
#include "model/app_version/app_version_model.h"

#include "data/api/api_error.h"
#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "page/base_view_model.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/devices.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <QPointer>

AppVersionModel::AppVersionModel(QObject *parent)
    : BaseModel(parent)
    , _scheduler(&Scheduler::system())
{ }

AppVersionModel::AppVersionModel(AppApi &app, Scheduler &scheduler, QObject *parent)
    : BaseModel(parent)
    , _app(&app)
    , _scheduler(&scheduler)
{ }

AppApi &AppVersionModel::app() const
{
    if (_app)
        return *_app;
    // A frame shown before the account started has no REST client yet: a failure, not a crash.
    if (!ApiWrapper::isInstalled())
        throw AppException(QStringLiteral("服务尚未就绪"));
    return api().app();
}

QCoro::Task<std::optional<CheckUpdateInfoDto>> AppVersionModel::checkUpdate(bool cache, bool delayShowDialog)
{
    // Read before the wait: the model may be gone when the answer comes.
    Scheduler *scheduler = _scheduler;
    CheckUpdateInfoDto info;
    try {
        info = co_await app().checkUpdate(cache);
    } catch (const ApiError &error) {
        // The service reports "no release" as an error with this code, so it becomes an empty
        // answer here.
        if (error.code() == noReleaseCode)
            co_return std::nullopt;
        throw;
    }
    // Equal codes count as current: on build 120 a release 119 or 120 ends here, and 121 goes on.
    if (Devices::get().versionCode() >= info.code)
        co_return std::nullopt;
    if (AppLifecycle *lifecycle = appLifecycle()) {
        scheduler->schedule(
            std::chrono::milliseconds(delayShowDialog ? 1000 : 0), lifecycle, [lifecycle, info] {
                detachLogged(lifecycle->findNewVersion(info), QStringLiteral("AppLifecycle.findNewVersion"));
            });
    }
    co_return info;
}

void AppVersionModel::checkUpdateSilent()
{
    QPointer<AppVersionModel> self(this);
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would go with the temporary lambda at the end of this statement.
    detachLogged(
        [](QPointer<AppVersionModel> model) -> QCoro::Task<> {
            if (!model)
                co_return;
            try {
                co_await model->checkUpdate(true);
            } catch (...) {
                // No answer is no news: noted, never shown.
                CommonLog::logInfo(QStringLiteral("AppVersionModel.checkUpdateSilent:")
                    + BaseViewModel::errorText(std::current_exception()));
            }
        }(self),
        QStringLiteral("AppVersionModel.checkUpdateSilent"));
}
