/*
 * Turns each user operation into its spelling message, stamps it with the user's uid and hands it
 * to one shared send step. That step encodes the message, publishes it through the game's room
 * subscriber and turns an exception into a log line plus either a false result or an AppException.
 * Apart from the remind cooldown nothing here changes the room's state; that moves when events
 * come in through the game's handleMessage.
 */
#include "module/spelling/op.h"

#include "module/messager/message_sender.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_subscriber.h"
#include "util/app_exception.h"

namespace {
std::string utf8(const QString &text)
{
    return text.toStdString();
}
} // namespace

Op::Op(SpellingGame &game)
    : _game(game)
    , _topic(QStringLiteral("s/%1/0").arg(game.roomNo()))
{ }

bool Op::send(const char *tag, quint32 id, const google::protobuf::MessageLite &message, bool raise)
{
    // Encoding runs inside the try too, so a message that cannot be encoded is logged and raised
    // like a failed publish.
    try {
        _game.roomSub()->sender().sendRawMessage(
            _topic, id, SpellingCodec::encode(message), MessageSender::Qos::atLeastOnce);
        return true;
    } catch (const std::exception &error) {
        _game.log(QLatin1String(tag) + errorText(error));
        // The cause goes only to the log; the caller sees the same short text whatever went wrong.
        if (raise)
            throw AppException(QStringLiteral("操作失败"));
        return false;
    }
}

void Op::online()
{
    spellingpb::Online message;
    message.set_uid(quint64(_game.uid()));
    message.set_deviceid(utf8(_game.ownDeviceId()));
    send("Op#_online:", SpellingCodec::online, message, false);
}

void Op::sync()
{
    spellingpb::OpSync message;
    message.set_uid(quint64(_game.uid()));
    // SpellingGame::requestSync calls this from message handlers, so a failed send must not throw
    // there.
    send("Op#_sync:", SpellingCodec::opSync, message, false);
}

void Op::changeRoomInfo(
    std::optional<QString> name, std::optional<QString> intro, std::optional<QString> password)
{
    spellingpb::OpRoom message;
    message.set_uid(quint64(_game.uid()));
    // An absent value leaves its field unset; an empty password is a given value and is sent.
    if (name)
        message.set_name(utf8(*name));
    if (intro)
        message.set_intro(utf8(*intro));
    if (password)
        message.set_password(utf8(*password));
    send("Op#changeRoomInfo:", SpellingCodec::opRoom, message, true);
}

void Op::changeTiming(std::optional<bool> repeat, std::optional<int> timing)
{
    spellingpb::OpAutoStart message;
    message.set_uid(quint64(_game.uid()));
    // The cast needs a value of 0 or more; SpellingActorOwner::changeTiming lets through only 0 or
    // at least 5.
    if (timing)
        message.set_timing(quint32(*timing));
    if (repeat)
        message.set_repeat(*repeat);
    send("Op#changeTiming:", SpellingCodec::opAutoStart, message, true);
}

void Op::changeCondition(const QString &condition)
{
    spellingpb::OpCondition message;
    message.set_uid(quint64(_game.uid()));
    message.set_condition(utf8(condition));
    send("Op#changeCondition:", SpellingCodec::opCondition, message, true);
}

void Op::kick(qint64 uid)
{
    spellingpb::OpKick message;
    message.set_uid(quint64(_game.uid()));
    message.set_targetuid(quint64(uid));
    send("Op#kick:", SpellingCodec::opKick, message, true);
}

void Op::transferOwner(qint64 uid)
{
    spellingpb::OpTransferOwner message;
    message.set_uid(quint64(_game.uid()));
    message.set_targetuid(quint64(uid));
    send("Op#transferOwner:", SpellingCodec::opTransferOwner, message, true);
}

void Op::prepare(bool action)
{
    spellingpb::OpPrepare message;
    message.set_uid(quint64(_game.uid()));
    message.set_action(action);
    send("Op#prepare:", SpellingCodec::opPrepare, message, true);
}

void Op::remind()
{
    // Set before the send, so the cooldown already runs when the publish throws.
    _game.setRemindCooldown(SpellingGame::remindCooldownSeconds);
    spellingpb::OpRemind message;
    message.set_uid(quint64(_game.uid()));
    send("Op#remind:", SpellingCodec::opRemind, message, true);
}

void Op::start()
{
    spellingpb::OpStart message;
    message.set_uid(quint64(_game.uid()));
    send("Op#start:", SpellingCodec::opStart, message, true);
}

void Op::leave()
{
    spellingpb::OpLeave message;
    message.set_uid(quint64(_game.uid()));
    send("Op#leave:", SpellingCodec::opLeave, message, true);
}
