#pragma once

#include "entity/dto/json_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The short business token and the push broker address of the account.
struct Basic
{
    QString token;
    QString channel;

    static Basic fromJson(const Json &json);
    Json toJson() const;
};

// The public profile of the account.
struct Profile
{
    std::optional<qint64> registerTime;
    QString name;
    QString avatar;
    qint64 gender = 0;
    QString birthday;

    static Profile fromJson(const Json &json);
    Json toJson() const;
    // The local date and time of the registration; fails when registerTime is not set.
    QDateTime registerDate() const;
};

// Bound phone, e-mail and external accounts; every value defaults to the empty text.
struct Account
{
    QString phone;
    QString email;
    QString qq;
    QString wx;
    QString wb;
    QString apple;

    static Account fromJson(const Json &json);
    Json toJson() const;
};

// Membership level and rights, read from one-letter keys; `a` is the integrity digest of the values.
struct Member
{
    QString a;
    qint64 vipType = 1;
    qint64 expiredAt = 0;
    qint64 cloudSize = 0;
    qint64 deviceCount = 0;
    qint64 historyCount = 0;
    qint64 ambientSoundType = 0;
    qint64 voiceReadingType = 0;

    static Member fromJson(const Json &json);
    // Writes the seven values under their field names, without the digest.
    Json toJson() const;
};

struct Wallet
{
    qint64 ling = 0;

    static Wallet fromJson(const Json &json);
    Json toJson() const;
};

// The blocks of user information that an answer carries; an absent block was not asked for.
class UserInfoDto
{
public:
    enum Section {
        basicSection = 1,
        profileSection = 2,
        accountSection = 4,
        memberSection = 8,
        walletSection = 16
    };

    std::optional<Basic> basic;
    std::optional<Profile> profile;
    std::optional<Account> account;
    std::optional<Member> member;
    std::optional<Wallet> wallet;

    static UserInfoDto fromJson(const Json &json);
    Json toJson() const;
};
