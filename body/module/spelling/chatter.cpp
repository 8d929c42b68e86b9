/*
 * Keeps a room's chat history and reports its changes to one listener. The user's lines are
 * checked, sent to the room topic and appended at once; received lines and the game's own notices
 * take the same way through addHistory(), which inserts time separators. A withdrawal removes one
 * line, found by id and sender. The game supplies clock, user id, connection and log, and is held
 * by reference, so it must outlive this object.
 */
#include "module/spelling/chatter.h"

#include "module/messager/message_sender.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_subscriber.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"

Chatter::Chatter(SpellingGame &game)
    : _game(game)
    , _topic(QStringLiteral("s/%1").arg(game.roomNo()))
{ }

void Chatter::sendText(const QString &text)
{
    if (_game.chatDisabled())
        throw AppException(QStringLiteral("房间已禁止聊天"));
    if (text.isEmpty())
        throw AppException(QStringLiteral("消息不能为空串"));
    // Counts UTF-16 units, so an emoji outside the basic plane counts as two. Exactly 150 units
    // are still accepted.
    if (text.size() > maxLength)
        throw AppException(QStringLiteral("消息长度超过上限"));
    try {
        // The same value is the id on the wire and in the history, so a withdrawal naming it finds
        // the local line.
        const qint64 now = _game.nowMs();
        spellingpb::ChatPlayer message;
        message.set_id(quint64(now));
        message.set_uid(quint64(_game.uid()));
        message.set_text(text.toStdString());
        _game.roomSub()->sender().sendRawMessage(_topic, SpellingCodec::chatPlayer,
            SpellingCodec::encode(message), MessageSender::Qos::atMostOnce);
        // Reached only when sending did not throw, so a line that failed to send is not shown.
        appendChatText(now, _game.uid(), text, true);
    } catch (const std::exception &error) {
        // The text itself stays out of the log.
        _game.log(QStringLiteral("Chatter#sendText:") + errorText(error));
        throw AppException(QStringLiteral("消息发送失败"));
    }
}

void Chatter::onReceiveChatPlayer(const spellingpb::ChatPlayer &message)
{
    _game.log(QStringLiteral("onReceiveChatText id:%1 uid:%2 length:%3")
                  .arg(message.id())
                  .arg(message.uid())
                  .arg(message.text().size()));
    appendChatText(
        qint64(message.id()), qint64(message.uid()), QString::fromStdString(message.text()), false);
}

void Chatter::onReceiveChatSystem(const spellingpb::ChatSystem &message)
{
    _game.log(
        QStringLiteral("onReceiveChatSystem id:%1 length:%2").arg(message.id()).arg(message.text().size()));
    appendSystemText(QString::fromStdString(message.text()), qint64(message.id()));
}

void Chatter::onReceiveChatWithdraw(const spellingpb::ChatWithdraw &message)
{
    _game.log(QStringLiteral("onReceiveChatWithdraw id:%1 withdrawId:%2 withdrawUid:%3 type:%4")
                  .arg(message.id())
                  .arg(message.withdrawid())
                  .arg(message.withdrawuid())
                  .arg(int(message.type())));
    // Searches from the newest line and stops at the first match; without a match nothing changes
    // and the listener is not called.
    for (auto it = _history.rbegin(); it != _history.rend(); ++it) {
        const auto *chat = dynamic_cast<const ChatMessage *>(it->get());
        if (!chat || chat->id() != qint64(message.withdrawid())
            || chat->sender() != qint64(message.withdrawuid()))
            continue;
        // This copy keeps the message alive after the erase, both for the listener and for the
        // later use of chat.
        const MessagePtr removed = *it;
        // A reverse iterator's base() points one element further on, so the step forward is needed
        // to erase the matched line itself.
        _history.erase(std::next(it).base());
        if (_listener)
            _listener({removed}, true, false);
        if (chat->sender() == _game.uid() && message.has_info() && _game.env().showFail)
            _game.env().showFail(QString::fromStdString(message.info()));
        return;
    }
}

void Chatter::appendChatText(qint64 id, qint64 sender, const QString &text, bool mine)
{
    addHistory(std::make_shared<TextMessage>(id, sender, text), mine);
}

void Chatter::appendSystemText(const QString &text, std::optional<qint64> id)
{
    addHistory(std::make_shared<SystemTextMessage>(id.value_or(_game.nowMs()), text), false);
}

void Chatter::appendSystemHint(const QString &text)
{
    addHistory(std::make_shared<SystemHintMessage>(_game.nowMs(), text), false);
}

void Chatter::addHistory(MessagePtr message, bool mine)
{
    const QDateTime now = _game.env().clock->localNow();
    std::vector<MessagePtr> added;
    // Whole minutes are compared: 359 seconds give 5 and no separator, 360 give 6 and add one. A
    // hint gets no separator but still updates _lastTime, so a line soon after it gets none
    // either.
    if (message->kind() != Message::Kind::systemHint
        && (!_lastTime || _lastTime->secsTo(now) / 60 > separatorMinutes)) {
        auto separator = std::make_shared<TimeMessage>(now.toMSecsSinceEpoch(), now);
        _history.push_back(separator);
        added.push_back(separator);
    }
    _history.push_back(message);
    added.push_back(std::move(message));
    _lastTime = now;
    // The history is already updated here, and a separator arrives in the same call as its line,
    // ahead of it.
    if (_listener)
        _listener(added, false, mine);
}
