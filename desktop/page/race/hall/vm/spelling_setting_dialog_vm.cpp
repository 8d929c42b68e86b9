/*
 * Reads and changes the setting for leaving a room automatically after a race. Both load() and
 * modify() run their work inside waiting() and end in loadSetting(), the one place that stores a
 * value, so _setting holds what the service answered and not what the user clicked.
 */
#include "desktop/page/race/hall/vm/spelling_setting_dialog_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

SpellingSettingDialogVm::SpellingSettingDialogVm(SpellingApi *api, QObject *parent)
    : BaseViewModel(true, parent)
    , _api(api)
{ }

SpellingApi &SpellingSettingDialogVm::api() const
{
    return _api ? *_api : ::api().spelling();
}

void SpellingSettingDialogVm::initState()
{
    BaseViewModel::initState();
    refresh();
}

void SpellingSettingDialogVm::refresh()
{
    detachLogged(load(), QStringLiteral("SpellingSettingDialogVm.refresh"));
}

QCoro::Task<> SpellingSettingDialogVm::loadSetting()
{
    QPointer<SpellingSettingDialogVm> self(this);
    auto asking = api().getSetting();
    // A failed request throws here, which leaves the previous setting in place.
    const SpellingSettingDto setting = co_await std::move(asking);
    if (!self)
        co_return;
    _setting = setting;
    emit changed();
}

QCoro::Task<> SpellingSettingDialogVm::load()
{
    auto job = [this]() { return loadSetting(); };
    auto waited = waiting(std::move(job));
    co_await std::move(waited);
}

QCoro::Task<> SpellingSettingDialogVm::changeSetting(bool autoLeave)
{
    QPointer<SpellingSettingDialogVm> self(this);
    // One field name goes with a one-element array holding its value.
    auto changing = api().modifyProfile({QStringLiteral("autoLeave")}, Json::array({autoLeave}));
    co_await std::move(changing);
    if (!self)
        co_return;
    // Reads the setting back within the same job; if the change throws, this step is skipped.
    auto loading = loadSetting();
    co_await std::move(loading);
}

QCoro::Task<> SpellingSettingDialogVm::modify(bool autoLeave)
{
    QPointer<SpellingSettingDialogVm> self(this);
    auto job = [this, autoLeave]() { return changeSetting(autoLeave); };
    auto waited = waiting(std::move(job));
    co_await std::move(waited);
    // The box shows what the service holds, also after a refused change.
    if (self)
        emit changed();
}
