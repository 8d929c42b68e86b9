#pragma once

#include "data/database/user/user_database.h"

#include <QObject>

// The upgrade effects of the account file on the program's settings and writer database.
class AppUserDatabaseEffects : public UserDatabaseEffects
{
public:
    // Sets `MasterUid` to 0 (the value is visible at once; the file follows).
    void forceGuestStart() override;
    // Resets the filing marks of the current writer database's write records after the delay.
    void scheduleArchiveReset(int delayMs) override;
    void removeSetting(const QString &key) override;

private:
    QObject _context;
};
