/*
 * Keeps the one shared set of room hooks and registers with GlobalSlate a callback that clears it.
 */
#include "desktop/page/race/hall/vm/spelling_room_entry.h"

#include "tool/log/common_log.h"
#include "util/global_slate.h"

SpellingRoomEntry &SpellingRoomEntry::instance()
{
    static SpellingRoomEntry entry;
    // Being static, this registers once, on the first call.
    static const GlobalSlate::Member joined("SpellingRoomEntry", [] { entry.clear(); });
    return entry;
}

void SpellingRoomEntry::logNoRoomDialog()
{
    CommonLog::logWarn(QStringLiteral("SpellingRoomEntry: no room dialog to open"));
}
