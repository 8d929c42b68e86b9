#pragma once

#include <QString>

// The save state of an open chapter or outline, in this order.
enum class IndicateStatus {
    synced, // saved and uploaded, nothing pending
    waitSave, // edited, the save has not run yet
    saveFailure, // the last local save failed
    waitSync, // saved locally, not yet uploaded
    syncing, // the upload that carries it is running
    syncSuccess, // the upload just succeeded (shown for one second)
    syncFailure, // the upload failed
};

// The two lines the page shows for a status: the upload state and the save state.
struct IndicateText
{
    QString upload;
    QString save;

    bool operator==(const IndicateText &) const = default;
};

// The texts of a status; `guest` is the offline guest, who has no upload.
IndicateText indicateText(IndicateStatus status, bool guest);
