#pragma once

#include "desktop/tool/rooming/power_actions.h"

#include <QStringList>

// The power actions through systemctl, started with a fixed argument list (never a shell line).
class SystemctlPowerActions : public PowerActions
{
public:
    QCoro::Task<void> run(int action) override;

    // The arguments of the action; fails with "未知类型:<n>".
    static QStringList arguments(int action);
};
