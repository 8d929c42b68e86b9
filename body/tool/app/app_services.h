#pragma once

#include "util/hook_bag.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class MethodChannel;

// Start-up and account steps that belong to services of other parts of the program (the worker
// bridge, the stores, the push link, the rooms). The program fills them where it is assembled
// (desktop/assembly/), the frame's own ones in DesktopAppLifecycle::injectImplementation; start-up
// fails while a required one is empty. The life cycle calls them in its fixed order.
struct AppServices : HookBag
{
    using AsyncStep = QCoro::Task<>();
    using Step = void();

    AppServices()
        : HookBag("AppServices")
    { }

    // init, stage 1
    // The time texts use fixed formats; empty: nothing to prepare.
    Optional<AsyncStep> timeInit {this, "timeInit", []() -> QCoro::Task<> { co_return; }};
    Required<AsyncStep> devicesInit {this, "devicesInit"};
    // Started once the settings are read, off the UI thread, and awaited before the stores open;
    // empty: nothing to prepare.
    Optional<AsyncStep> storesPrepare {this, "storesPrepare", []() -> QCoro::Task<> { co_return; }};
    // init, stage 2
    Required<AsyncStep> datasetInit {this, "datasetInit"};
    Required<AsyncStep> userDatabaseInit {this, "userDatabaseInit"};
    Required<AsyncStep> writerDatabaseInit {this, "writerDatabaseInit"};
    Required<AsyncStep> buildProcessUi {this, "buildProcessUi"};
    // init, stage 3
    Required<AsyncStep> masterInit {this, "masterInit"};
    Required<AsyncStep> processorInit {this, "processorInit"};
    // launch
    Required<AsyncStep> processorLaunch {this, "processorLaunch"};
    Required<Step> networkListen {this, "networkListen"};
    Required<Step> networkRefresh {this, "networkRefresh"};

    // account
    Required<int()> masterUid {this, "masterUid"};
    Required<bool()> masterIsUserLogged {this, "masterIsUserLogged"};
    Required<Step> initCloudSyncFloat {this, "initCloudSyncFloat"};
    Required<Step> disposeCloudSyncFloat {this, "disposeCloudSyncFloat"};
    Required<Step> messagerOnline {this, "messagerOnline"};
    Required<Step> messagerOnForeground {this, "messagerOnForeground"};
    Required<Step> refreshUserInfoProfileMember {this, "refreshUserInfoProfileMember"};
    Required<Step> noticeMasterStartup {this, "noticeMasterStartup"};
    Required<Step> noticeLogin {this, "noticeLogin"};
    Required<Step> noticeClear {this, "noticeClear"};
    Required<Step> syncConnectivityOff {this, "syncConnectivityOff"};
    Required<Step> masterShutdownService {this, "masterShutdownService"};
    Required<Step> writeRecordCheck {this, "writeRecordCheck"};
    Required<Step> startupSnapshotTrigger {this, "startupSnapshotTrigger"};

    Required<QString()> masterName {this, "masterName"};
    // The reason stored in the token field after a login became invalid ("deviceDeleted", ...).
    Required<QString()> masterInvalidReason {this, "masterInvalidReason"};

    // sync manager. Whether everything is synced is also a safety query (missingSafetyQueries): a
    // wrong "yes" lets the author exit or sign out with changes that never reached the cloud.
    Required<QCoro::Task<bool>()> syncHasSynced {this, "syncHasSynced"};
    // SyncManager.resetDocumentSize: recounts the size of every document. While it is empty the
    // recount an upgraded writer database asks for stays pending (WriterMigrationWork).
    Required<AsyncStep> syncResetDocumentSize {this, "syncResetDocumentSize"};
    Required<QCoro::Task<bool>()> syncHasConflicted {this, "syncHasConflicted"};
    Required<Step> syncShowingErrors {this, "syncShowingErrors"};
    Required<Step> showSyncCloudDialog {this, "showSyncCloudDialog"};
    // After the writing data of an account was wiped: the next sync checks the uid's data out
    // again; for the guest the documents are read again.
    Required<QCoro::Task<>(qint64 uid)> syncResetCheckout {this, "syncResetCheckout"};
    Required<AsyncStep> syncReloadDocuments {this, "syncReloadDocuments"};

    // first start and desktop services
    Required<Step> loadRandomNames {this, "loadRandomNames"};
    Required<void(QString folder)> enableManuscriptStore {this, "enableManuscriptStore"};
    Required<Step> hotkeysStart {this, "hotkeysStart"};
    Required<Step> hotkeysStop {this, "hotkeysStop"};
    // Opens the sign-in page (the expired-login prompt's "重新上线", features that need an account).
    Required<Step> gotoLogin {this, "gotoLogin"};

    // pages of other areas that links open
    // The campaign panel of the activity link.
    Required<void(QString link, QString imageBody, QString imageJoin)> showActivityPanel {
        this, "showActivityPanel"};
    // The goods exchange for one kind of goods, by its goods id ("CloudSize", "HistoryCount", ...);
    // completes when the dialog has closed.
    Required<QCoro::Task<>(QString goodsId)> showExchangeGoods {this, "showExchangeGoods"};
    Required<Step> showDataBackupPanel {this, "showDataBackupPanel"};

    // rooms. The program fills the write room's; empty: nobody is in a write room, it hears
    // nothing of the window going to the fore- or background and nothing is resumed at a signed-in
    // start. The program answers whether a race room is open; the race home takes invite links
    // (empty: an invite link is logged without entering a room).
    Optional<bool()> inRooming {this, "inRooming", [] { return false; }};
    Optional<Step> writeRoomOnForeground {this, "writeRoomOnForeground", [] {}};
    Optional<Step> writeRoomOnBackground {this, "writeRoomOnBackground", [] {}};
    Optional<Step> writeRoomStartupCheck {this, "writeRoomStartupCheck", [] {}};
    Optional<bool()> inSpellingRoom {this, "inSpellingRoom", [] { return false; }};
    // At a signed-in start: the race room this device was in is entered again (empty: it is not).
    Optional<Step> spellingStartupCheck {this, "spellingStartupCheck", [] {}};
    Optional<void(qint64 roomNo)> spellingAutoEntryInvite {this, "spellingAutoEntryInvite", &logInvite};

    // The caret plug-in's channel, set once the main window exists; the editor talks to the input
    // method through it. Never deleted by its users. Null (no plug-in): the input method places its
    // windows by itself.
    Optional<MethodChannel *> caretChannel {this, "caretChannel", nullptr};

    // The names of the safety queries nobody answers; start-up fails with its own text for them.
    QStringList missingSafetyQueries() const;

    static AppServices &instance();

private:
    static void logInvite(qint64 roomNo);
};
