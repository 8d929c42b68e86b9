#pragma once

#include <QString>
#include <QStringList>

struct LoginDto;
class UserInfoDto;
struct Basic;
struct Profile;
struct Account;
struct Member;
struct Wallet;

// What the fill operations of an account record cause beyond the record itself. The account state
// supplies the real ones (push link, prompt dialog, event bus); the record only decides when.
class AccountEffects
{
public:
    virtual ~AccountEffects() = default;
    // The secret that enters the membership digest; empty means no membership block is trusted.
    virtual QString memberSecret() const = 0;
    // Starts bringing the push link online again with the record's new address (not awaited).
    virtual void reconnectPush() = 0;
    // Shows a prompt that a click outside does not close (not awaited).
    virtual void showPrompt(const QString &title, const QString &text) = 0;
    // Sends the account-information event with the given flags.
    virtual void sendMasterInfo(int flags) = 0;
};

// One row of the account table: the record the account state holds for the current account. The
// tokens are held here unprotected; the table stores them protected.
class AccountPo
{
public:
    // A login token is longer than this; a shorter token may hold the reason the login ended.
    static constexpr qsizetype signedInTokenLength = 50;
    static bool isSignedInToken(const QString &token) { return token.size() > signedInTokenLength; }

    qint64 uid = 0;
    QString token;
    QString sToken;
    qint64 sRefreshAt = 0;
    qint64 registerTime = 0;
    QString channel;
    QString name;
    QString avatar;
    qint64 gender = 0;
    QString birthday;
    QString phone;
    QString email;
    QString qq;
    QString wx;
    QString wb;
    QString apple;
    qint64 vipType = 1;
    qint64 expiredAt = 0;
    qint64 cloudSize = 0;
    qint64 deviceCount = 0;
    qint64 historyCount = 0;
    qint64 ambientSoundType = 0;
    qint64 voiceReadingType = 0;
    qint64 ling = 0;

    // The guest never has membership rights: for uid 0 the level becomes 1 and every right 0, the
    // balance stays. Every record read from the table passes through here.
    void applyGuestRule();

    // Fills the record as the offline guest, registered now.
    void guest();
    // Takes a sign-in result: everything cleared, then uid, token and the user information.
    void fromDto(const LoginDto &login, AccountEffects &effects);

    // Merges the blocks present, in the order basic, profile, account, member, wallet; true when
    // anything was taken over. A membership block whose digest does not match is ignored.
    bool fillUserInfo(const UserInfoDto &info, AccountEffects &effects);
    bool fillBasic(const Basic &basic, AccountEffects &effects);
    bool fillProfile(const Profile &profile);
    bool fillAccount(const Account &account);
    bool fillMember(const Member &member, AccountEffects &effects);
    bool fillWallet(const Wallet &wallet);
    // The membership rights this record holds, as a membership block.
    Member member() const;
    void updateLing(qint64 value, AccountEffects &effects);

    // The digest the server puts into a membership block for this account, given the secret.
    static QString memberDigest(qint64 uid, const Member &member, const QString &secret);

    bool operator==(const AccountPo &other) const = default;
};
