/*
 * Lets tests run the real Master on an account row stored in a user database. makeCurrent opens
 * the database, registers this object as Master's environment, writes the row and runs
 * Master::init; release undoes the first two. Master receives a plain pointer, so call release
 * before this object is destroyed. Apart from the stored uid and the recorded info flags, the
 * overrides do nothing or give a fixed answer.
 */
#pragma once

#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "entity/dto/user_info_dto.h"
#include "module/account/master.h"
#include "module/account/master_env.h"
#include "testkit/wait.h"

// The account state's outer services (worker, push link, rooms, dialogs, REST) that these tests
// never reach; the account itself is the real Master over a real account file.
class MasterStandIn
    : public MasterEnv
    , public UserDatabaseEffects
{
public:
    // Takes the place of the saved uid setting: empty until makeCurrent or setMasterUid fills it,
    // and release leaves it as it is.
    std::optional<qint64> storedUid;
    QList<int> infos;

    // Makes the account current as Master does at start.
    void makeCurrent(const QString &dataDir, qint64 uid, bool signedIn)
    {
        // An open database is kept, so a second call adds its account to the same file and its
        // dataDir has no effect.
        if (!UserDatabase::isOpen())
            UserDatabase::init(dataDir, *this);
        Master::setEnv(this);
        AccountPo account;
        account.uid = uid;
        // Both cases store a row; a signed-out account differs only in carrying this fixed word
        // where the other has 60 characters.
        account.token = signedIn ? QString(60, QLatin1Char('T')) : QStringLiteral("deviceDeleted");
        account.registerTime = 1600000000000;
        account.ling = 10;
        UserDatabase::instance().accountDao().createOrUpdate(account);
        // The environment, the row and this uid must all be in place before init runs, because
        // init has to find the account they describe.
        storedUid = uid;
        waitFor(Master::init());
    }
    void release()
    {
        UserDatabase::closeDb();
        Master::setEnv(nullptr);
    }

    // UserDatabaseEffects
    void forceGuestStart() override { }
    void scheduleArchiveReset(int) override { }

    // MasterEnv
    QString memberSecret() const override { return QString(); }
    void reconnectPush() override { }
    void showPrompt(const QString &, const QString &) override { }
    // Appended rather than overwritten, so a test can check the order and the number of notices.
    void sendMasterInfo(int flags) override { infos << flags; }
    std::optional<qint64> masterUid() const override { return storedUid; }
    QCoro::Task<void> setMasterUid(qint64 uid) override
    {
        storedUid = uid;
        co_return;
    }
    void removeSetting(const QString &) override { }
    QCoro::Task<bool> switchWriterDatabase(qint64, qint64) override { co_return false; }
    std::optional<qint64> earliestChapterCreatedAt() override { return std::nullopt; }
    void clearCreationAssistant() override { }
    QCoro::Task<void> workerAccountLogin(qint64, bool) override { co_return; }
    QCoro::Task<void> workerAccountLogout() override { co_return; }
    QCoro::Task<void> workerTokenInvalid() override { co_return; }
    void onMasterStatus(bool) override { }
    QCoro::Task<void> showTokenInvalid() override { co_return; }
    void sendMasterStatus(bool) override { }
    bool isWriteRoomActive() override { return false; }
    QCoro::Task<bool> isSyncRunning() override { co_return false; }
    void releaseAmbientSound() override { }
    void closePushLink() override { }
    QCoro::Task<void> endSpellingGame() override { co_return; }
    QCoro::Task<void> giveUpWriteRoom() override { co_return; }
    QCoro::Task<void> serverLogout(const QString &) override { co_return; }
    QCoro::Task<UserInfoDto> fetchUserInfo(int) override { co_return UserInfoDto {}; }
    QCoro::Task<void> refreshSToken(const QString &) override { co_return; }
    QCoro::Task<void> modifyProfile(const QStringList &, const QStringList &) override { co_return; }
};
