/*
 * Keeps the account record up to date from sign-in results and user information blocks. fromDto
 * clears the record and passes the blocks to fillUserInfo, which hands each present block to its
 * own fill method and reports whether anything was taken over. Consequences outside the record,
 * such as a push reconnect or a prompt, go through the AccountEffects passed in. The membership
 * block is merged only after its digest has been recomputed and compared.
 */
#include "entity/po/account_po.h"

#include "entity/dto/login_dto.h"
#include "entity/dto/user_info_dto.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

// Compares before assigning, so the result tells whether the field really changed; the fill
// methods collect these results into their own.
template<typename T> bool replace(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void AccountPo::applyGuestRule()
{
    if (uid != 0)
        return;
    vipType = 1;
    expiredAt = 0;
    cloudSize = 0;
    deviceCount = 0;
    historyCount = 0;
    ambientSoundType = 0;
    voiceReadingType = 0;
}

void AccountPo::guest()
{
    *this = AccountPo {};
    // Set after the reset, which would wipe it. The defaults already satisfy the guest rule: uid
    // 0, level 1, every right 0.
    registerTime = QDateTime::currentMSecsSinceEpoch();
}

void AccountPo::fromDto(const LoginDto &login, AccountEffects &effects)
{
    *this = AccountPo {};
    // Must be set before the information is merged, because the membership digest covers the uid.
    uid = login.uid;
    token = login.token;
    // The reset left the channel empty and the rights at 0, so a sign-in does not reconnect the
    // push link, and rights above 0 raise no prompt.
    fillUserInfo(login.info, effects);
}

bool AccountPo::fillUserInfo(const UserInfoDto &info, AccountEffects &effects)
{
    bool changed = false;
    // A basic or account block counts as a change even when its values are the same; the other
    // blocks count only when a value differs.
    if (info.basic) {
        fillBasic(*info.basic, effects);
        changed = true;
    }
    if (info.profile && fillProfile(*info.profile))
        changed = true;
    if (info.account) {
        fillAccount(*info.account);
        changed = true;
    }
    const QString secret = effects.memberSecret();
    // A block that fails this test is skipped without an error, and the rights held so far stay.
    if (info.member && !secret.isEmpty() && info.member->a == memberDigest(uid, *info.member, secret)) {
        if (fillMember(*info.member, effects))
            changed = true;
    }
    if (info.wallet && fillWallet(*info.wallet))
        changed = true;
    return changed;
}

bool AccountPo::fillBasic(const Basic &basic, AccountEffects &effects)
{
    sToken = basic.token;
    // Stamped even when the channel is unchanged, since the token was just renewed.
    sRefreshAt = QDateTime::currentMSecsSinceEpoch();
    if (channel == basic.channel)
        return true;
    // Read before the channel is overwritten: a first address triggers no reconnect, a replaced
    // one does, and by then the record holds the new address.
    const bool wasOnline = !channel.isEmpty();
    channel = basic.channel;
    if (wasOnline)
        effects.reconnectPush();
    return true;
}

bool AccountPo::fillProfile(const Profile &profile)
{
    bool changed = false;
    // A missing registration time keeps the stored one, while the fields below are overwritten
    // even by empty values.
    if (profile.registerTime)
        changed |= replace(registerTime, static_cast<qint64>(*profile.registerTime));
    changed |= replace(name, profile.name);
    changed |= replace(avatar, profile.avatar);
    changed |= replace(gender, static_cast<qint64>(profile.gender));
    changed |= replace(birthday, profile.birthday);
    return changed;
}

bool AccountPo::fillAccount(const Account &account)
{
    phone = account.phone;
    email = account.email;
    qq = account.qq;
    wx = account.wx;
    wb = account.wb;
    apple = account.apple;
    return true;
}

bool AccountPo::fillMember(const Member &member, AccountEffects &effects)
{
    bool changed = false;
    changed |= replace(vipType, static_cast<qint64>(member.vipType));
    changed |= replace(expiredAt, static_cast<qint64>(member.expiredAt));

    // Holds a reference to the record's field, so the loop below writes straight into the record.
    struct Right
    {
        qint64 &field;
        qint64 value;
        const char *label;
    };
    const Right rights[] = {
        {cloudSize, static_cast<qint64>(member.cloudSize), "云空间大小"},
        {deviceCount, static_cast<qint64>(member.deviceCount), "登录设备数"},
        {historyCount, static_cast<qint64>(member.historyCount), "历史版本条数"},
        {ambientSoundType, static_cast<qint64>(member.ambientSoundType), "环境音效"},
        {voiceReadingType, static_cast<qint64>(member.voiceReadingType), "语音朗读"},
    };
    QStringList lowered;
    for (const Right &right : rights) {
        if (right.field == right.value)
            continue;
        // Compared before the field is overwritten. If cloudSize goes from 100 to 50 and
        // deviceCount from 3 to 5, both are stored but only the first is named in the prompt.
        if (right.value < right.field)
            lowered << QLatin1Char('"') + QString::fromUtf8(right.label) + QLatin1Char('"');
        right.field = right.value;
        changed = true;
    }
    // One prompt names all lowered rights; a change of level or expiry alone shows none.
    if (!lowered.isEmpty()) {
        effects.showPrompt(QStringLiteral("温馨提醒"),
            QStringLiteral("当前账号的") + lowered.join(QStringLiteral("、"))
                + QStringLiteral("兑换过期了，相应权益数据已发生变化。"));
    }
    return changed;
}

bool AccountPo::fillWallet(const Wallet &wallet)
{
    return replace(ling, static_cast<qint64>(wallet.ling));
}

// Stores the balance before sending the event, and sends it even when the value is unchanged,
// unlike fillWallet.
void AccountPo::updateLing(qint64 value, AccountEffects &effects)
{
    ling = value;
    effects.sendMasterInfo(16);
}

QString AccountPo::memberDigest(qint64 uid, const Member &member, const QString &secret)
{
    // The order of the values is part of the digest. The secret is inserted last, so a percent
    // sign and digit inside it cannot be taken for a placeholder.
    const QString text = QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9")
                             .arg(uid)
                             .arg(static_cast<qint64>(member.vipType))
                             .arg(static_cast<qint64>(member.expiredAt))
                             .arg(static_cast<qint64>(member.cloudSize))
                             .arg(static_cast<qint64>(member.deviceCount))
                             .arg(static_cast<qint64>(member.historyCount))
                             .arg(static_cast<qint64>(member.ambientSoundType))
                             .arg(static_cast<qint64>(member.voiceReadingType))
                             .arg(secret);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Leaves the digest field empty, so the result would not pass the check in fillUserInfo as it
// stands.
Member AccountPo::member() const
{
    Member m;
    m.vipType = vipType;
    m.expiredAt = expiredAt;
    m.cloudSize = cloudSize;
    m.deviceCount = deviceCount;
    m.historyCount = historyCount;
    m.ambientSoundType = ambientSoundType;
    m.voiceReadingType = voiceReadingType;
    return m;
}
