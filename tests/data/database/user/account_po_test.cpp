#include "entity/dto/login_dto.h"
#include "entity/dto/user_info_dto.h"
#include "entity/po/account_po.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Counts or collects each call instead of acting on it. `secret` is what memberSecret() returns,
// so a test can change or clear it between two calls on the same account.
class RecordingAccountEffects : public AccountEffects
{
public:
    QString secret = QStringLiteral("member-secret");
    int reconnects = 0;
    QStringList prompts;
    QList<int> infos;

    QString memberSecret() const override { return secret; }
    void reconnectPush() override { ++reconnects; }
    void showPrompt(const QString &title, const QString &text) override { prompts << title + "|" + text; }
    void sendMasterInfo(int flags) override { infos << flags; }
};

// The starting rights against which the cases raise or lower: cloud 2, devices 3, history 4 and
// both sound types 1. None of these is 0, so each of them can be lowered.
AccountPo member(qint64 uid)
{
    AccountPo a;
    a.uid = uid;
    a.vipType = 2;
    a.expiredAt = 1000;
    a.cloudSize = 2;
    a.deviceCount = 3;
    a.historyCount = 4;
    a.ambientSoundType = 1;
    a.voiceReadingType = 1;
    return a;
}

} // namespace

// One change to the rights the account already has, with the expected result of fillMember and the
// text of its prompt.
struct MemberCase
{
    const char *label;
    std::function<void(Member &)> change;
    bool changed;
    const char *prompt; // empty: no prompt
};

class FillMemberTest : public ::testing::TestWithParam<MemberCase>
{
};

TEST_P(FillMemberTest, ChangesAndPromptsOnlyForLoweredRights)
{
    const MemberCase c = GetParam();
    RecordingAccountEffects effects;
    AccountPo account = member(7);
    // The block is taken from the account itself, so a field the case leaves alone is equal on
    // both sides and cannot count as a change.
    Member m = account.member();
    c.change(m);
    EXPECT_EQ(account.fillMember(m, effects), c.changed);
    EXPECT_EQ(account.vipType, m.vipType);
    EXPECT_EQ(account.cloudSize, m.cloudSize);
    EXPECT_EQ(account.voiceReadingType, m.voiceReadingType);
    if (QByteArray(c.prompt).isEmpty())
        EXPECT_TRUE(effects.prompts.isEmpty());
    else
        EXPECT_EQ(effects.prompts, QStringList {QStringLiteral("温馨提醒|") + QString::fromUtf8(c.prompt)});
}

// A lower level or expiry changes the record without a prompt. A prompt names only the lowered
// rights: with cloud going from 2 to 9 and devices from 3 to 1, only the devices appear. Several
// lowered rights share one prompt, as when cloud goes from 2 to 0, history from 4 to 1 and voice
// reading from 1 to 0.
INSTANTIATE_TEST_SUITE_P(Cases, FillMemberTest,
    ::testing::Values(MemberCase {"same", [](Member &) {}, false, ""},
        MemberCase {"lowerLevel", [](Member &m) { m.vipType = 1; }, true, ""},
        MemberCase {"lowerExpiry", [](Member &m) { m.expiredAt = 10; }, true, ""},
        MemberCase {"upCloudDownDevice",
            [](Member &m) {
                m.cloudSize = 9;
                m.deviceCount = 1;
            },
            true, "当前账号的\"登录设备数\"兑换过期了，相应权益数据已发生变化。"},
        MemberCase {"threeLowered",
            [](Member &m) {
                m.cloudSize = 0;
                m.historyCount = 1;
                m.voiceReadingType = 0;
            },
            true,
            "当前账号的\"云空间大小\"、\"历史版本条数\"、\"语音朗读\"兑换过期了，相应权益数据已发生变化。"},
        MemberCase {"ambientLowered", [](Member &m) { m.ambientSoundType = 0; }, true,
            "当前账号的\"环境音效\"兑换过期了，相应权益数据已发生变化。"}),
    [](const auto &info) { return std::string(info.param.label); });

// A first address, from empty to "h:2", is stored without a reconnect, and so is an unchanged one;
// only going from "h:1" to "h:2" asks for one.
TEST(AccountPoTest, FillBasicReconnectsOnlyWhenAnOldAddressChanges)
{
    struct Case
    {
        QString oldChannel;
        QString newChannel;
        int reconnects;
    };
    for (const Case &c : {Case {"h:1", "h:1", 0}, Case {"", "h:2", 0}, Case {"h:1", "h:2", 1}}) {
        RecordingAccountEffects effects;
        AccountPo account;
        account.uid = 3;
        account.channel = c.oldChannel;
        // Taken before the call, so that `sRefreshAt` can be shown to carry the time of the fill.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        EXPECT_TRUE(account.fillBasic(Basic {QStringLiteral("s-new"), c.newChannel}, effects));
        EXPECT_EQ(account.sToken, QStringLiteral("s-new"));
        EXPECT_GE(account.sRefreshAt, before);
        EXPECT_EQ(account.channel, c.newChannel);
        EXPECT_EQ(effects.reconnects, c.reconnects)
            << c.oldChannel.toStdString() << c.newChannel.toStdString();
    }
}

// The blocks count differently. A wallet or profile equal to the record reports false, while a
// basic or account block reports true by being present, even when the basic block repeats the
// stored values.
TEST(AccountPoTest, FillUserInfoReportsWhatWasTakenOver)
{
    RecordingAccountEffects effects;
    AccountPo account = member(7);
    account.ling = 5;

    UserInfoDto walletOnly;
    walletOnly.wallet = Wallet {5};
    EXPECT_FALSE(account.fillUserInfo(walletOnly, effects));

    UserInfoDto basicOnly;
    basicOnly.basic = Basic {account.sToken, account.channel};
    EXPECT_TRUE(account.fillUserInfo(basicOnly, effects));

    UserInfoDto accountOnly;
    accountOnly.account = Account {};
    EXPECT_TRUE(account.fillUserInfo(accountOnly, effects));

    UserInfoDto sameProfile;
    sameProfile.profile
        = Profile {std::nullopt, account.name, account.avatar, account.gender, account.birthday};
    EXPECT_FALSE(account.fillUserInfo(sameProfile, effects));
    // One differing field is enough to turn the same profile into a change.
    sameProfile.profile->registerTime = 123;
    EXPECT_TRUE(account.fillUserInfo(sameProfile, effects));
    EXPECT_EQ(account.registerTime, 123);
}

// The digest in `a` binds the membership block to the account id and the secret. A block that
// fails the check is skipped without an error, and the other blocks of the same answer are still
// taken.
TEST(AccountPoTest, MembershipBlockIsTakenOnlyWithAMatchingDigest)
{
    RecordingAccountEffects effects;
    AccountPo account = member(7);
    // Kept apart from `info.member` so that each digest below is computed over these values,
    // whatever `a` the sent block holds at that moment.
    Member raised = account.member();
    raised.vipType = 3;
    raised.cloudSize = 50;

    UserInfoDto info;
    info.wallet = Wallet {99};
    info.member = raised;
    info.member->a = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(account.fillUserInfo(info, effects)); // the wallet still counts
    EXPECT_EQ(account.vipType, 2);
    EXPECT_EQ(account.ling, 99);

    // A digest made for another account does not pass either.
    info.member->a = AccountPo::memberDigest(8, raised, effects.secret);
    account.fillUserInfo(info, effects);
    EXPECT_EQ(account.vipType, 2);

    // Same block, but with the digest for uid 7, the account's own: now level 3 and cloud size 50
    // are taken.
    info.member->a = AccountPo::memberDigest(7, raised, effects.secret);
    EXPECT_TRUE(account.fillUserInfo(info, effects));
    EXPECT_EQ(account.vipType, 3);
    EXPECT_EQ(account.cloudSize, 50);

    // Without a configured secret no membership block is trusted.
    effects.secret.clear();
    raised.vipType = 1;
    info.member = raised;
    // This digest matches the empty secret, so the block is refused because of the missing secret
    // and not because of a mismatch. The level stays 3 instead of falling to 1.
    info.member->a = AccountPo::memberDigest(7, raised, QString());
    account.fillUserInfo(info, effects);
    EXPECT_EQ(account.vipType, 3);
}

// Signing in must not mix two accounts: the old name and rights are gone after fromDto, even where
// the login brings no value for them. Level 1 and cloud size 0 are the cleared state.
TEST(AccountPoTest, FromDtoStartsFromAnEmptyRecord)
{
    RecordingAccountEffects effects;
    AccountPo account = member(7);
    account.name = QStringLiteral("旧");
    account.channel = QStringLiteral("old:1");
    LoginDto login;
    login.uid = 11;
    login.token = QString(60, QLatin1Char('k'));
    login.info.basic = Basic {QStringLiteral("s"), QStringLiteral("new:2")};
    account.fromDto(login, effects);
    EXPECT_EQ(account.uid, 11);
    EXPECT_EQ(account.token, login.token);
    EXPECT_EQ(account.name, QString());
    EXPECT_EQ(account.vipType, 1);
    EXPECT_EQ(account.cloudSize, 0);
    EXPECT_EQ(account.channel, QStringLiteral("new:2"));
    EXPECT_EQ(effects.reconnects, 0); // the cleared record had no address
}

// guest() resets the record in place and stamps a new registration time. updateLing() sends its
// info even when the balance stays the same: 4 to 4 and 4 to 6 give two entries.
TEST(AccountPoTest, GuestAndUpdateLing)
{
    RecordingAccountEffects effects;
    AccountPo account = member(7);
    account.token = QStringLiteral("x");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    account.guest();
    EXPECT_EQ(account.uid, 0);
    EXPECT_EQ(account.token, QString());
    EXPECT_EQ(account.vipType, 1);
    EXPECT_EQ(account.cloudSize, 0);
    EXPECT_GE(account.registerTime, before);

    account.ling = 4;
    account.updateLing(4, effects);
    account.updateLing(6, effects);
    EXPECT_EQ(account.ling, 6);
    EXPECT_EQ(effects.infos, (QList<int> {16, 16}));
}
