#pragma once

#include "util/hook_bag.h"

// What the race home needs of the room's own screens, filled where the program is assembled.
struct SpellingRoomEntry : HookBag
{
    SpellingRoomEntry()
        : HookBag("SpellingRoomEntry")
    { }

    // Opens the room dialog of the open room. Empty: the room is entered without its dialog (logged).
    Optional<void()> gotoSpellingRoom {this, "gotoSpellingRoom", &logNoRoomDialog};
    // Installs the floating room window over the program (`show`: at once). Empty: no window.
    Optional<void(bool show)> initSpellingFloat {this, "initSpellingFloat", [](bool) {}};

    static SpellingRoomEntry &instance();

private:
    static void logNoRoomDialog();
};
