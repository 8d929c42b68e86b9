/*
 * Maps each save state to a fixed text that matches its enumerator.
 */
#include "model/sync_status/indicate_status.h"

QString indicateStatusName(IndicateStatus status)
{
    switch (status) {
    case IndicateStatus::synced:
        return QStringLiteral("synced");
    case IndicateStatus::waitSave:
        return QStringLiteral("waitSave");
    case IndicateStatus::saveFailure:
        return QStringLiteral("saveFailure");
    case IndicateStatus::waitSync:
        return QStringLiteral("waitSync");
    case IndicateStatus::syncing:
        return QStringLiteral("syncing");
    case IndicateStatus::syncSuccess:
        return QStringLiteral("syncSuccess");
    case IndicateStatus::syncFailure:
        return QStringLiteral("syncFailure");
    }
    // Reached only by a value outside the enumeration; having no default label lets the compiler
    // warn when a new state lacks a name.
    return {};
}
