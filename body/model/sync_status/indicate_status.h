#pragma once

#include <QString>

// The save state of the chapter or outline open in the editor, in this declared order.
enum class IndicateStatus {
    synced,
    waitSave,
    saveFailure,
    waitSync,
    syncing,
    syncSuccess,
    syncFailure,
};

QString indicateStatusName(IndicateStatus status);
