/*
 * Maps sync levels to their delays and turns levels and status kinds into text. Both name tables
 * are indexed by the enum's numeric value, so they must keep the declaration order and grow with
 * the enum.
 */
#include "entity/sync/document/emergency_level.h"

std::int64_t emergencyDelayMs(EmergencyLevel level)
{
    switch (level) {
    case EmergencyLevel::ignore:
    case EmergencyLevel::_immediate:
    case EmergencyLevel::_immediateCheckout:
        return 0;
    case EmergencyLevel::fate:
        return 1000;
    case EmergencyLevel::important:
        return 2000;
    case EmergencyLevel::normal:
        return 6000;
    case EmergencyLevel::trivial:
        return 15000;
    case EmergencyLevel::writer:
        return 64000;
    }
    return 0;
}

QString toString(EmergencyLevel level)
{
    static const char *const names[]
        = {"ignore", "_immediate", "_immediateCheckout", "fate", "important", "normal", "trivial", "writer"};
    // For example, fate has value 3 and gives "EmergencyLevel.fate".
    return QStringLiteral("EmergencyLevel.") + QLatin1String(names[static_cast<int>(level)]);
}

QString toString(DocumentStatus status)
{
    static const char *const names[] = {"create", "modify", "delete", "reset"};
    // The enumerator delete_ has value 2 and prints without its underscore, as
    // "DocumentStatus.delete".
    return QStringLiteral("DocumentStatus.") + QLatin1String(names[static_cast<int>(status)]);
}
