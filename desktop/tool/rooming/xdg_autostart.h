#pragma once

#include "desktop/tool/rooming/startup_registration.h"

#include <QString>

// Start at login through an XDG autostart entry in $XDG_CONFIG_HOME/autostart (~/.config/autostart).
class XdgAutostart : public StartupRegistration
{
public:
    // The name the user sees in the session's start-up list and the program to run.
    explicit XdgAutostart(QString name = QStringLiteral("墨岚创作 - 小黑屋"), QString program = {});

    QCoro::Task<void> enable() override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<void> disable() override;

    QString filePath() const;
    QString entry() const;

private:
    QString _name;
    QString _program;
};
