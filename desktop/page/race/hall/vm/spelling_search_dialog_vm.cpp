/*
 * Accepts a five-digit room number and passes the search to the race home, closing the dialog only
 * when a room was found.
 */
#include "desktop/page/race/hall/vm/spelling_search_dialog_vm.h"

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "page/view_model_registry.h"

#include <QPointer>
#include <QRegularExpression>

bool SpellingSearchDialogVm::searchEnabled(const QString &text)
{
    static const QRegularExpression roomNo(QStringLiteral("^[1-9][0-9]{4}$"));
    return roomNo.match(text).hasMatch();
}

QCoro::Task<bool> SpellingSearchDialogVm::spellingSearch(qint64 roomNo)
{
    auto *home = findVMOpt<SpellingHomeViewVm>();
    if (!home)
        co_return false;
    // Guards the call to back(), since the dialog may be gone when the answer arrives.
    QPointer<SpellingSearchDialogVm> self(this);
    auto searching = home->searchRoom(EntryType::lobby, roomNo);
    const bool found = co_await std::move(searching);
    if (self && found)
        self->back();
    co_return found;
}
