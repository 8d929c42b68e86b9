#pragma once

#include "module/account/app_master_env.h"
#include "tool/app/app_services.h"

#include <QCoroTask>

#include <type_traits>

#include <gtest/gtest.h>

// Hooks that do nothing and answer no, zero or empty: for a test that runs the life cycle or the
// account services and watches only some of their hooks. The program fills every required hook
// (start-up fails otherwise); a test fills the ones it watches and leaves the rest to these.
namespace testkit {

namespace inert_detail {

template<typename T> struct TaskOf : std::false_type
{
};
template<typename T> struct TaskOf<QCoro::Task<T>> : std::true_type
{
    using Value = T;
};

} // namespace inert_detail

// Fills the slot, unless it is filled already, with one that does nothing.
template<typename R, typename... Args> void fillInert(Required<R(Args...)> &slot)
{
    if (slot)
        return;
    if constexpr (std::is_void_v<R>) {
        slot = [](Args...) {};
    } else if constexpr (inert_detail::TaskOf<R>::value) {
        using Value = typename inert_detail::TaskOf<R>::Value;
        if constexpr (std::is_void_v<Value>)
            slot = [](Args...) -> R { co_return; };
        else
            slot = [](Args...) -> R { co_return Value {}; };
    } else {
        slot = [](Args...) { return R {}; };
    }
}

// Every required step of the life cycle that the test has not filled.
inline void fillInert(AppServices &s)
{
    for (auto *slot : {&s.networkListen, &s.networkRefresh, &s.initCloudSyncFloat, &s.disposeCloudSyncFloat,
             &s.messagerOnline, &s.messagerOnForeground, &s.refreshUserInfoProfileMember,
             &s.noticeMasterStartup, &s.noticeLogin, &s.noticeClear, &s.syncConnectivityOff,
             &s.masterShutdownService, &s.writeRecordCheck, &s.startupSnapshotTrigger, &s.syncShowingErrors,
             &s.showSyncCloudDialog, &s.loadRandomNames, &s.hotkeysStart, &s.hotkeysStop, &s.gotoLogin,
             &s.showDataBackupPanel})
        fillInert(*slot);
    for (auto *slot : {&s.devicesInit, &s.datasetInit, &s.userDatabaseInit, &s.writerDatabaseInit,
             &s.buildProcessUi, &s.masterInit, &s.processorInit, &s.processorLaunch, &s.syncResetDocumentSize,
             &s.syncReloadDocuments})
        fillInert(*slot);
    fillInert(s.masterUid);
    fillInert(s.masterIsUserLogged);
    fillInert(s.masterName);
    fillInert(s.masterInvalidReason);
    fillInert(s.syncHasSynced);
    fillInert(s.syncHasConflicted);
    fillInert(s.syncResetCheckout);
    fillInert(s.enableManuscriptStore);
    fillInert(s.showActivityPanel);
    fillInert(s.showExchangeGoods);
    // A required step added to AppServices belongs in the lists above.
    EXPECT_EQ(s.missingRequired(), QStringList());
}

// Every required account hook that the test has not filled, but the safety query isSyncRunning:
// unanswered, the account counts a sync as running.
inline void fillInert(AppMasterEnv::Hooks &h)
{
    fillInert(h.workerAccountLogin);
    for (auto *slot : {&h.workerAccountLogout, &h.workerTokenInvalid, &h.showTokenInvalid})
        fillInert(*slot);
    fillInert(h.onMasterStatus);
    fillInert(h.showPrompt);
    for (auto *slot : {&h.clearCreationAssistant, &h.releaseAmbientSound, &h.reconnectPush, &h.closePushLink})
        fillInert(*slot);
    QStringList left = h.missingRequired();
    left.removeAll(QStringLiteral("AppMasterEnv::Hooks.isSyncRunning"));
    // A required hook added to AppMasterEnv::Hooks belongs in the lists above.
    EXPECT_EQ(left, QStringList());
}

} // namespace testkit
