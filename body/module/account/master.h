#pragma once

#include "entity/invalid_type.h"
#include "entity/po/account_po.h"
#include "entity/vip_type.h"

#include <QCoroTask>
#include <QString>

#include <optional>

struct Profile;
struct Member;
struct Wallet;
class UserInfoDto;
class MasterEnv;

// The current account of the program: the offline guest (uid 0, "单机模式"), an offline user
// (uid above 0, token of 50 characters or fewer, "离线模式") or a signed-in account (token longer
// than 50 characters). UI thread only; the worker reads it through the "Master" handler.
class Master
{
public:
    // Installs the program's services; must run before init.
    static void setEnv(MasterEnv *env);
    static MasterEnv &env();

    // Loads the current account (or creates the guest on first start).
    static QCoro::Task<void> init();
    // Makes a signed-in account current and switches the per-account stores. A switch that fails
    // half-way brings the previous account back (record, stored uid, writer database, worker) and
    // then fails. Logins and logouts run one after the other, never interleaved.
    static QCoro::Task<void> login(AccountPo account);
    // Returns to the guest; fails with a message while the write room or a sync runs.
    static QCoro::Task<void> logout();
    // The login became invalid: the account turns into an offline user and one dialog tells why.
    static QCoro::Task<void> invalidToken(InvalidType reason);
    // Forgets the short token (the REST client asks for a new one on the next call).
    static void invalidSToken();
    // Stores a short token the REST client has just fetched.
    static void saveSToken(const QString &sToken);
    static QCoro::Task<void> refreshSToken();
    // Merges a user-information answer (fetched for the given sections) into the record; when
    // anything was taken over, saves the record and announces the sections.
    static void onFillUserInfo(const UserInfoDto &info, int sections);
    // Fetches the given user-information sections and merges what changed.
    static QCoro::Task<void> refreshUserInfo(int sections);
    static QCoro::Task<void> modifyProfile(Profile profile);
    static void onFillProfile(const Profile &profile);
    static void onFillMember(const Member &member);
    static void onFillWallet(const Wallet &wallet);
    static void updateLing(qint64 value);
    // Closes the push link and ends the word race. A running write-room stay is kept: quitting the
    // program pauses it, and only an invalid login gives it up.
    static QCoro::Task<void> shutdownService();

    // A copy of the current record.
    static AccountPo account();
    static bool isAloneMode();
    static bool isUserMode();
    static bool isUserLogged();
    static bool isUserUnLogged();
    static qint64 uid();
    static qint64 loggedUid();
    static QString token();
    static QString sToken();
    static qint64 sRefreshAt();
    static QString name();
    static QString phone();
    static QString birthday();
    static QString qq();
    static QString wx();
    static QString wb();
    static QString channel();
    static VipType vipType();
    static qint64 vipTypeValue();
    static qint64 vipExpiredAt();
    static qint64 ling();
    // The name, or "佚名" when it is empty.
    static QString author();
    static Profile profile();
    static Member member();
    static Wallet wallet();
    // The cloud quota in bytes: the level's space plus 100 MiB per extra unit.
    static qint64 cloudSize();
    static qint64 sulCloudSize();
    static qint64 historyCount();
    static bool hasVoiceReading();
    // A paid level or the ambient-sound right.
    static bool hasAmbientSound();

    // The mode's name in messages: "单机模式", "离线模式" or "" when signed in.
    static QString modeName();

private:
    static QCoro::Task<void> saveAccount(AccountPo account);
    static QCoro::Task<void> restoreAfterFailedLogin(
        AccountPo previous, std::optional<AccountPo> storedRow, AccountPo failed, bool switchStarted);
    static void save();
};
