#pragma once

#include <QString>

// Setting keys read or written by more than one part of the program.
namespace setting_keys {

// The uid of the current account (0: the guest).
inline QString masterUid()
{
    return QStringLiteral("MasterUid");
}

} // namespace setting_keys
