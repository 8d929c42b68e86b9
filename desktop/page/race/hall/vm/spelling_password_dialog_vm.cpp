/*
 * Takes a six-digit password to the race home found through the view model registry and closes the
 * dialog on each outcome except a retry.
 */
#include "desktop/page/race/hall/vm/spelling_password_dialog_vm.h"

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "page/view_model_registry.h"

#include <QPointer>
#include <QRegularExpression>

bool SpellingPasswordDialogVm::enterEnabled(const QString &password)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(password).hasMatch();
}

QCoro::Task<bool> SpellingPasswordDialogVm::spellingEnter(
    EntryType entryType, qint64 roomNo, QString password)
{
    auto *home = findVMOpt<SpellingHomeViewVm>();
    if (!home || !enterEnabled(password))
        co_return false;
    // The dialog can be destroyed while the entry is awaited, so back() runs only if this guard
    // still holds.
    QPointer<SpellingPasswordDialogVm> self(this);
    auto entering = home->entryRoomOutcome(entryType, roomNo, password);
    const auto outcome = co_await std::move(entering);
    if (self && outcome != SpellingHomeViewVm::EntryOutcome::retry)
        self->back();
    co_return outcome == SpellingHomeViewVm::EntryOutcome::entered;
}
