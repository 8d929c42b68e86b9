#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class MethodChannel;

// Start-up and account steps that belong to services of other parts of the program (the worker
// bridge, the stores, the push link, the rooms). Each service fills its entry when it is built; an
// empty entry is a step that does nothing yet. The life cycle calls them in its fixed order.
struct AppServices
{
    using AsyncStep = std::function<QCoro::Task<>()>;
    using Step = std::function<void()>;

    // init, stage 1
    AsyncStep timeInit;
    AsyncStep devicesInit;
    // init, stage 2
    AsyncStep datasetInit;
    AsyncStep userDatabaseInit;
    AsyncStep writerDatabaseInit;
    AsyncStep buildProcessUi;
    // init, stage 3
    AsyncStep masterInit;
    AsyncStep processorInit;
    // launch
    AsyncStep processorLaunch;
    Step networkListen;
    Step networkRefresh;

    // account
    std::function<int()> masterUid;
    std::function<bool()> masterIsUserLogged;
    Step initCloudSyncFloat;
    Step disposeCloudSyncFloat;
    Step messagerOnline;
    Step messagerOnForeground;
    Step refreshUserInfoProfileMember;
    Step noticeMasterStartup;
    Step noticeLogin;
    Step noticeClear;
    Step syncConnectivityOff;
    Step masterShutdownService;
    Step writeRecordCheck;
    Step startupSnapshotTrigger;

    std::function<QString()> masterName;
    // The reason stored in the token field after a login became invalid ("deviceDeleted", ...).
    std::function<QString()> masterInvalidReason;

    // sync manager. Whether everything is synced is required (missingSafetyQueries): a wrong "yes"
    // lets the author exit or sign out with changes that never reached the cloud.
    std::function<QCoro::Task<bool>()> syncHasSynced;
    // SyncManager.resetDocumentSize: recounts the size of every document. While it is empty the
    // recount an upgraded writer database asks for stays pending (WriterMigrationWork).
    AsyncStep syncResetDocumentSize;
    std::function<QCoro::Task<bool>()> syncHasConflicted;
    Step syncShowingErrors;
    Step showSyncCloudDialog;
    // After the writing data of an account was wiped: the next sync checks the uid's data out
    // again; for the guest the documents are read again.
    std::function<QCoro::Task<>(qint64 uid)> syncResetCheckout;
    AsyncStep syncReloadDocuments;

    // first start and desktop services
    Step loadRandomNames;
    std::function<void(QString)> enableManuscriptStore;
    Step hotkeysStart;
    Step hotkeysStop;
    Step gotoLogin;

    // pages of other areas that links open
    std::function<void(QString link, QString imageBody, QString imageJoin)> showActivityPanel;
    Step showDataBackupPanel;

    // rooms
    std::function<bool()> inRooming;
    Step writeRoomOnForeground;
    Step writeRoomOnBackground;
    std::function<bool()> inSpellingRoom;
    std::function<void(qint64 roomNo)> spellingAutoEntryInvite;

    // The caret plug-in's channel, set once the main window exists; the editor talks to the input
    // method through it. Never deleted by its users.
    MethodChannel *caretChannel = nullptr;

    // The names of the required queries nobody has installed; start-up fails while any is missing.
    QStringList missingSafetyQueries() const;

    static AppServices &instance();
};

// Runs an optional asynchronous step.
inline QCoro::Task<> runStep(const AppServices::AsyncStep &step)
{
    if (step)
        co_await step();
}

inline void runStep(const AppServices::Step &step)
{
    if (step)
        step();
}
