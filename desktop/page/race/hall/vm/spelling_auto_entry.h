#pragma once

#include "module/spelling/spelling_types.h"

#include <QtGlobal>

#include <optional>

// A room to open once the race home can: from a link, or the "重新加入" of a room notice.
struct SpellingAutoEntry
{
    EntryType entryType = EntryType::invite;
    qint64 roomNo = 0;

    // The one pending entry of the program; empty at start.
    static std::optional<SpellingAutoEntry> &pending();
};

// Searches the room on the race home when it exists; otherwise keeps the entry as pending and
// switches the home frame to the race tab, whose next status check without a room takes it up.
void spellingAutoEntry(EntryType entryType, qint64 roomNo);
