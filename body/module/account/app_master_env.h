#pragma once

#include "module/account/master_env.h"
#include "util/hook_bag.h"

#include <QStringList>

// The program's account services: the settings store, the writer database, the event bus and the
// REST client are used directly; what other parts of the program own (worker bridge, push link,
// rooms, dialogs, sync manager, ambient sound) comes in through hooks that the program fills where it
// is assembled. isSyncRunning is also a safety query: unanswered, a sync counts as running, and
// missingSafetyQueries names it so that start-up fails with its own text.
class AppMasterEnv : public MasterEnv
{
public:
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("AppMasterEnv::Hooks")
        { }

        Required<QCoro::Task<void>(qint64 uid, bool guestDataKept)> workerAccountLogin {
            this, "workerAccountLogin"};
        Required<QCoro::Task<void>()> workerAccountLogout {this, "workerAccountLogout"};
        Required<QCoro::Task<void>()> workerTokenInvalid {this, "workerTokenInvalid"};
        Required<void(bool loggedIn)> onMasterStatus {this, "onMasterStatus"};
        Required<QCoro::Task<void>()> showTokenInvalid {this, "showTokenInvalid"};
        Required<void(const QString &title, const QString &text)> showPrompt {this, "showPrompt"};
        Required<void()> clearCreationAssistant {this, "clearCreationAssistant"};
        Required<QCoro::Task<bool>()> isSyncRunning {this, "isSyncRunning"};
        Required<void()> releaseAmbientSound {this, "releaseAmbientSound"};
        Required<void()> reconnectPush {this, "reconnectPush"};
        Required<void()> closePushLink {this, "closePushLink"};
        // The rooms; empty: no stay runs, there is no game to end and no stay to give up when the
        // login becomes invalid.
        Optional<bool()> isWriteRoomActive {this, "isWriteRoomActive", [] { return false; }};
        Optional<QCoro::Task<void>()> endSpellingGame {
            this, "endSpellingGame", []() -> QCoro::Task<void> { co_return; }};
        Optional<QCoro::Task<void>()> giveUpWriteRoom {
            this, "giveUpWriteRoom", []() -> QCoro::Task<void> { co_return; }};
    };

    explicit AppMasterEnv(Hooks hooks = {});
    Hooks &hooks() { return _hooks; }
    const Hooks &hooks() const { return _hooks; }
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
    QCoro::Task<void> endSpellingGame() override;
    QCoro::Task<void> giveUpWriteRoom() override;
    QCoro::Task<void> serverLogout(const QString &token) override;
    QCoro::Task<UserInfoDto> fetchUserInfo(int sections) override;
    QCoro::Task<void> refreshSToken(const QString &sToken) override;
    QCoro::Task<void> modifyProfile(const QStringList &targets, const QStringList &values) override;

private:
    Hooks _hooks;
};
