#pragma once

#include "entity/dto/spelling_setting_dto.h"
#include "page/base_view_model.h"

#include <optional>

class SpellingApi;

// "偏好设置": whether the author leaves the room after a race. The box shows what the service last
// said; it loads again whenever the network comes back.
class SpellingSettingDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The program's race service when none is given.
    explicit SpellingSettingDialogVm(SpellingApi *api = nullptr, QObject *parent = nullptr);

    void initState() override;
    void refresh() override;

    const std::optional<SpellingSettingDto> &setting() const { return _setting; }
    QCoro::Task<> load();
    QCoro::Task<> modify(bool autoLeave);

signals:
    void changed();

private:
    SpellingApi &api() const;
    QCoro::Task<> loadSetting();
    QCoro::Task<> changeSetting(bool autoLeave);

    SpellingApi *_api;
    std::optional<SpellingSettingDto> _setting;
};
