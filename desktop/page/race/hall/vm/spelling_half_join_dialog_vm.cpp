/*
 * Hands the entry to the race home's view model and closes the dialog unless the outcome is retry,
 * so a refusal closes it too but returns false.
 */
#include "desktop/page/race/hall/vm/spelling_half_join_dialog_vm.h"

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "page/view_model_registry.h"

#include <QPointer>

QCoro::Task<bool> SpellingHalfJoinDialogVm::spellingEnter(EntryType entryType, qint64 roomNo)
{
    auto *home = findVMOpt<SpellingHomeViewVm>();
    if (!home)
        co_return false;
    // The dialog may be gone after the await.
    QPointer<SpellingHalfJoinDialogVm> self(this);
    auto entering = home->entryRoomOutcome(entryType, roomNo);
    const auto outcome = co_await std::move(entering);
    if (self && outcome != SpellingHomeViewVm::EntryOutcome::retry)
        self->back();
    co_return outcome == SpellingHomeViewVm::EntryOutcome::entered;
}
