/*
 * Saves first, and goes on to the sync only for a positive uid; an exception from the save skips
 * the success toast and everything after it.
 */
#include "write_save_sync.h"

#include "entity/po/account_po.h"
#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<void> WriteSaveSync::runDirect()
{
    auto saving = ModuleEditor::saveContent();
    co_await std::move(saving);
    Toasts::showInfo(QStringLiteral("保存成功"));
    if (Master::uid() <= 0)
        co_return;
    auto pause = QCoro::sleepFor(std::chrono::seconds(1));
    co_await std::move(pause);
    // Tested after the pause, so a sign-out during that second is noticed.
    if (!AccountPo::isSignedInToken(Master::token())) {
        Toasts::showInfo(QStringLiteral("当前是离线状态，请重新登录再云同步。"));
        co_return;
    }
    auto syncing = syncManager().sync(false, true);
    co_await std::move(syncing);
}
