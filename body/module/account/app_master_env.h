#pragma once

#include "module/account/master_env.h"

#include <QStringList>

#include <functional>

// The program's account services: the settings store, the writer database, the event bus and the
// REST client are used directly; what other parts of the program own (worker bridge, push link,
// rooms, dialogs, sync manager, ambient sound) comes in through hooks that the life cycle fills.
// An empty hook does nothing (or answers "no"), except the required isSyncRunning: unanswered, a sync
// counts as running, and missingSafetyQueries names it so that start-up fails.
class AppMasterEnv : public MasterEnv
{
public:
    struct Hooks
    {
        std::function<QCoro::Task<void>(qint64 uid, bool guestDataKept)> workerAccountLogin;
        std::function<QCoro::Task<void>()> workerAccountLogout;
        std::function<QCoro::Task<void>()> workerTokenInvalid;
        std::function<void(bool loggedIn)> onMasterStatus;
        std::function<QCoro::Task<void>()> showTokenInvalid;
        std::function<void(const QString &title, const QString &text)> showPrompt;
        std::function<void()> clearCreationAssistant;
        std::function<bool()> isWriteRoomActive;
        std::function<QCoro::Task<bool>()> isSyncRunning;
        std::function<void()> releaseAmbientSound;
        std::function<void()> reconnectPush;
        std::function<void()> closePushLink;
        std::function<QCoro::Task<void>()> endWordRaceGame;
        std::function<QCoro::Task<void>()> giveUpWriteRoom;
    };

    explicit AppMasterEnv(Hooks hooks = {});
    Hooks &hooks() { return _hooks; }
    // The names of the required hooks that are empty.
    QStringList missingSafetyQueries() const;

    QString memberSecret() const override;
    void reconnectPush() override;
    void showPrompt(const QString &title, const QString &text) override;
    void sendMasterInfo(int flags) override;

    std::optional<qint64> masterUid() const override;
    QCoro::Task<void> setMasterUid(qint64 uid) override;
    void removeSetting(const QString &key) override;
    QCoro::Task<bool> switchWriterDatabase(qint64 uid, qint64 previousUid) override;
    std::optional<qint64> earliestChapterCreatedAt() override;
    void clearCreationAssistant() override;
    QCoro::Task<void> workerAccountLogin(qint64 uid, bool guestDataKept) override;
    QCoro::Task<void> workerAccountLogout() override;
    QCoro::Task<void> workerTokenInvalid() override;
    void onMasterStatus(bool loggedIn) override;
    QCoro::Task<void> showTokenInvalid() override;
    void sendMasterStatus(bool hasGuestData) override;
    bool isWriteRoomActive() override;
    QCoro::Task<bool> isSyncRunning() override;
    void releaseAmbientSound() override;
    void closePushLink() override;
    QCoro::Task<void> endWordRaceGame() override;
    QCoro::Task<void> giveUpWriteRoom() override;
    QCoro::Task<void> serverLogout(const QString &token) override;
    QCoro::Task<UserInfoDto> fetchUserInfo(int sections) override;
    QCoro::Task<void> refreshSToken(const QString &sToken) override;
    QCoro::Task<void> modifyProfile(const QStringList &targets, const QStringList &values) override;

private:
    Hooks _hooks;
};
