/*
 * Registers the worker's handlers for account calls and, on a login or logout, switches the name
 * index before the sync client is reset to the same uid.
 */
#include "module/account/executor/master_executor.h"

#include "data/database/index/element_name_index.h"

MasterExecutor::MasterExecutor(std::function<void(qint64)> resetSync, std::function<void()> shutdownSync,
    std::function<bool()> switchable)
    : Executor(QString::fromLatin1(executorName))
    , _resetSync(std::move(resetSync))
    , _shutdownSync(std::move(shutdownSync))
    , _switchable(std::move(switchable))
{
    on<MasterCalls::OnAccountLogin>([this](qint64 uid, bool kept) { onAccountLogin(uid, kept); });
    on<MasterCalls::OnAccountLogout>([this] { onAccountLogout(); });
    // Losing the token does not change the uid, so the index stays open and only the sync stops.
    on<MasterCalls::OnTokenInvalid>([this] { _shutdownSync(); });
}

void MasterExecutor::onAccountLogin(qint64 uid, bool guestDataKept)
{
    if (!switchable())
        return;
    ElementNameIndex::masterSwitch(uid, guestDataKept);
    _resetSync(uid);
}

void MasterExecutor::onAccountLogout()
{
    if (!switchable())
        return;
    // Uid 0 is the guest.
    ElementNameIndex::masterSwitch(0, false);
    _resetSync(0);
}
