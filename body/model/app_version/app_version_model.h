#pragma once

#include "entity/dto/check_update_info_dto.h"
#include "page/base_model.h"

#include <QCoroTask>

#include <optional>

class AppApi;
class Scheduler;

// Asks the app service for the newest release and, when it is newer than this build, schedules the
// life cycle's new-version prompt on the UI loop.
class AppVersionModel : public BaseModel
{
    Q_OBJECT

public:
    // Talks to the program's REST client, or to `app` when given; the prompt's delay runs on `scheduler`.
    explicit AppVersionModel(QObject *parent = nullptr);
    AppVersionModel(AppApi &app, Scheduler &scheduler, QObject *parent = nullptr);

    // The newer release, or none when this build is current or the service has none (code 1310).
    // `cache` lets a fresh cached answer stand in for the request; the prompt follows after a
    // second with `delayShowDialog`, at once without. Every other failure is raised.
    QCoro::Task<std::optional<CheckUpdateInfoDto>> checkUpdate(bool cache, bool delayShowDialog = true);

    // checkUpdate(true) without waiting for it; a failure is only noted in the log.
    void checkUpdateSilent();

    static constexpr int noReleaseCode = 1310;

private:
    AppApi &app() const;

    AppApi *_app = nullptr;
    Scheduler *_scheduler;
};
