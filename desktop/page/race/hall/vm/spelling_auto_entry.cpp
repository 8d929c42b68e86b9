/*
 * Opens a room through the race home's view model if one is registered, or else parks the request
 * in a single slot.
 */
#include "desktop/page/race/hall/vm/spelling_auto_entry.h"

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "page/base_home_page_vm.h"
#include "page/view_model_registry.h"
#include "tool/tasks/detach_logged.h"

std::optional<SpellingAutoEntry> &SpellingAutoEntry::pending()
{
    // Returned by reference, so callers can both fill and empty it.
    static std::optional<SpellingAutoEntry> entry;
    return entry;
}

void spellingAutoEntry(EntryType entryType, qint64 roomNo)
{
    if (auto *home = findVMOpt<SpellingHomeViewVm>()) {
        detachLogged(home->searchRoom(entryType, roomNo), QStringLiteral("spellingAutoEntry"));
        return;
    }
    // Replaces an older waiting entry; stored before the tab switch so that a check started by it
    // finds the entry.
    SpellingAutoEntry::pending() = SpellingAutoEntry {entryType, roomNo};
    if (auto *frame = BaseHomePageVm::homeContext())
        frame->switchTab(2);
}
