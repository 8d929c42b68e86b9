/*
 * Keeps a bounded request history beside running totals that dropped entries never reduce.
 */
#include "module/write/sync/work/recording_sync_cloud.h"

void RecordingSyncCloud::run(EmergencyLevel level, bool showError)
{
    if (_requests.size() >= kept)
        _requests.removeFirst();
    _requests.append(Request {level, showError});
    ++_count;
    // The level is the index, so its value must stay within 0 to 7.
    ++_byLevel[static_cast<int>(level)];
}

qint64 RecordingSyncCloud::count(EmergencyLevel level) const
{
    return _byLevel[static_cast<int>(level)];
}
