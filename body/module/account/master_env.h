#pragma once

#include "entity/po/account_po.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class UserInfoDto;

// Everything the account state reaches outside the account table: settings, the writer database,
// the worker, the REST client, the push link, the rooms, dialogs and the event bus. The life cycle
// installs the program's implementation once at start; the account state never builds its own.
class MasterEnv : public AccountEffects
{
public:
    // Settings
    virtual std::optional<qint64> masterUid() const = 0;
    virtual QCoro::Task<void> setMasterUid(qint64 uid) = 0;
    virtual void removeSetting(const QString &key) = 0;

    // Writer database: switches to uid, answering whether the outgoing guest data was kept.
    virtual QCoro::Task<bool> switchWriterDatabase(qint64 uid, qint64 previousUid) = 0;
    // The earliest creation time of a chapter of the current writer database, none without chapters.
    virtual std::optional<qint64> earliestChapterCreatedAt() = 0;
    virtual void clearCreationAssistant() = 0;

    // Worker (MasterExecutor tasks)
    virtual QCoro::Task<void> workerAccountLogin(qint64 uid, bool guestDataKept) = 0;
    virtual QCoro::Task<void> workerAccountLogout() = 0;
    virtual QCoro::Task<void> workerTokenInvalid() = 0;

    // Life cycle and events
    virtual void onMasterStatus(bool loggedIn) = 0;
    virtual QCoro::Task<void> showTokenInvalid() = 0;
    virtual void sendMasterStatus(bool hasGuestData) = 0;

    // Guards of logout
    virtual bool isWriteRoomActive() = 0;
    virtual QCoro::Task<bool> isSyncRunning() = 0;
    virtual void releaseAmbientSound() = 0;

    // Account services
    virtual void closePushLink() = 0;
    virtual QCoro::Task<void> endSpellingGame() = 0;
    virtual QCoro::Task<void> giveUpWriteRoom() = 0;

    // REST calls of the app service
    virtual QCoro::Task<void> serverLogout(const QString &token) = 0;
    virtual QCoro::Task<UserInfoDto> fetchUserInfo(int sections) = 0;
    virtual QCoro::Task<void> refreshSToken(const QString &sToken) = 0;
    virtual QCoro::Task<void> modifyProfile(const QStringList &targets, const QStringList &values) = 0;
};
