#pragma once

#include <QString>

// A change of the bound phone: the ticket of the old phone's check and of the new number's check.
struct ChangeAccountRo
{
    qint64 type = 1;
    QString verifyTicket;
    QString validTicket;
};
