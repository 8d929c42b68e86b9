#pragma once

#include <QString>

// A new password with the ticket of the passed code check.
struct ModifyPasswordRo
{
    qint64 type = 1;
    QString password;
    QString ticket;
};
