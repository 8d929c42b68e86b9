/*
 * Offers to finish an interrupted restore through the given snapshot service, or through one made
 * for this call, and shows or drops a waiting indicator as that service asks.
 */
#include "desktop/page/home/write/backup/vm/restore_offer.h"

#include "module/write/snapshot/writer_snapshot.h"
#include "page/waiting_dialog_humanize.h"

#include <memory>

QCoro::Task<> RestoreOffer::run(WriterSnapshot *snapshot)
{
    // Kept in the coroutine frame, so a service made here outlives the await; a passed one stays
    // the caller's.
    std::unique_ptr<WriterSnapshot> own;
    if (!snapshot) {
        own = std::make_unique<WriterSnapshot>();
        snapshot = own.get();
    }
    std::shared_ptr<WaitingDialogHumanize> indicator;
    auto waiting = [&indicator](bool showing) {
        if (showing) {
            WaitingDialogHumanize::update(QStringLiteral("正在恢复"));
            indicator = WaitingDialogHumanize::create();
            [[maybe_unused]] auto shown = indicator->showDialog();
        } else if (indicator) {
            indicator->hideDialog();
            indicator.reset();
        }
    };
    auto offering = snapshot->offerUnfinishedRestore(waiting);
    co_await std::move(offering);
}
