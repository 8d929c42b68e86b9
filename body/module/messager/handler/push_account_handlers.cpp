/*
 * Turns account pushes into changes of state: the protobuf body is parsed, and its values go to
 * Master, to the notice centre or out as an event. The profile, wallet and member handlers copy
 * Master's current object, overwrite some fields and hand the whole back, so the other fields keep
 * their values. A body that cannot be parsed makes handle() throw std::runtime_error before
 * anything has changed. The kick-out and prop handlers start a Master task without waiting for it.
 */
#include "module/messager/handler/push_account_handlers.h"

#include "entity/dto/user_info_dto.h"
#include "module/account/master.h"
#include "module/notice/notice_center.h"
#include "push_message.pb.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"
#include "util/utf8_text.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// The name serves only as the label in the error text.
template<typename Message> Message decode(const QByteArray &body, const char *name)
{
    Message message;
    if (!message.ParseFromArray(body.constData(), int(body.size())))
        throw std::runtime_error(std::string("undecodable ") + name);
    return message;
}

QString text(const std::string &value)
{
    return utf8_text::decode(value);
}

} // namespace

void PushDeviceStatusHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushDeviceStatus>(body, "PushDeviceStatus");
    // The event is sent without the number, so the count has to be stored first for receivers that
    // read it through count().
    _count = message.count();
    EventBus::instance().send(EventDeviceStatus());
}

PushDeviceStatusHandler &PushDeviceStatusHandler::shared()
{
    static GlobalSlate::Lazy<PushDeviceStatusHandler> handler("PushDeviceStatusHandler");
    return handler.get();
}

void PushKickoutHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushKickout>(body, "PushKickout");
    // A kick-out for another device of the account is ignored.
    if (text(message.deviceid()) != _deviceId)
        return;
    // This reason stands for each type without a case of its own below.
    InvalidType reason = InvalidType::userLoginLimit;
    switch (message.type()) {
    case corvane::push::countReduceLimit:
        reason = InvalidType::countReduceLimit;
        break;
    case corvane::push::deviceDeleted:
        reason = InvalidType::deviceDeleted;
        break;
    default:
        break;
    }
    detachLogged(Master::invalidToken(reason), QStringLiteral("PushKickoutHandler"));
}

void PushNoticeProfileHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushNoticeProfile>(body, "PushNoticeProfile");
    // The count is capped before the cast: 4294967295 would otherwise become -1. Without a notice
    // centre the push is dropped.
    if (_account.notices)
        _account.notices().receiveNoticeCnt(int(std::min<quint32>(message.count(), INT_MAX)));
}

void PushNoticeBoardHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushNoticeBoard>(body, "PushNoticeBoard");
    // A repeated delivery of an entry is not shown twice.
    if (message.id() != 0 && _shown.contains(message.id()))
        return;
    // Id 0, the protobuf default for a number that was not set, is exempt from the check above, so
    // such entries are shown each time.
    _shown.insert(message.id());
    NoticeBoardDto entry;
    entry.id = message.id();
    entry.scope = text(message.scope());
    entry.image = text(message.image());
    entry.link = text(message.link());
    entry.extra = text(message.extra());
    if (_account.notices)
        _account.notices().showNoticeBoard({entry});
}

// The callbacks are replaced on each call, even for the same uid; the remembered ids then stay, so
// a repeated entry is still held back.
void PushNoticeBoardHandler::setAccount(PushHandler::Account account, const QString &uid)
{
    _account = std::move(account);
    // The entries shown are remembered per account: another account sees its own.
    if (uid != _uid)
        _shown.clear();
    _uid = uid;
}

PushNoticeBoardHandler &PushNoticeBoardHandler::shared()
{
    static GlobalSlate::Lazy<PushNoticeBoardHandler> handler("PushNoticeBoardHandler");
    return handler.get(PushHandler::Account::standard());
}

void PushProfileHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushProfile>(body, "PushProfile");
    Profile profile = Master::profile();
    // The has_ tests tell a field that was sent empty from one that was left out: an empty name
    // clears the name, a missing one keeps it.
    if (message.has_name())
        profile.name = text(message.name());
    if (message.has_avatar())
        profile.avatar = text(message.avatar());
    if (message.has_gender())
        profile.gender = message.gender();
    if (message.has_birthday())
        profile.birthday = text(message.birthday());
    Master::onFillProfile(profile);
}

void PushWalletHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushWallet>(body, "PushWallet");
    Wallet wallet = Master::wallet();
    wallet.ling = message.ling();
    Master::onFillWallet(wallet);
}

void PushMemberHandler::handle(const QByteArray &body)
{
    const auto message = decode<corvane::push::PushMember>(body, "PushMember");
    Member member = Master::member();
    member.vipType = message.viptype();
    member.expiredAt = qint64(message.expiredat());
    Master::onFillMember(member);
    // The membership is already updated at this point, so a missing or unusable prompt costs only
    // the message.
    if (!message.has_prompt())
        return;
    // "Hello there" gives the title "Hello" and the text "there"; a single word gives one piece
    // and is not shown.
    const QStringList pieces = text(message.prompt()).split(QLatin1Char(' '));
    if (pieces.size() < 2 || !_account.showPrompt)
        return;
    _account.showPrompt(pieces.at(0), pieces.at(1));
}

// The push is only a trigger; handle() can return before the refresh has finished.
void PushPropHandler::handle(const QByteArray &)
{
    detachLogged(Master::refreshUserInfo(8), QStringLiteral("PushPropHandler"));
}
