#include "desktop/page/race/hall/vm/spelling_room_entry.h"

#include "tool/log/common_log.h"

SpellingRoomEntry &SpellingRoomEntry::instance()
{
    static SpellingRoomEntry entry;
    return entry;
}

void SpellingRoomEntry::logNoRoomDialog()
{
    CommonLog::logWarn(QStringLiteral("SpellingRoomEntry: no room dialog to open"));
}
