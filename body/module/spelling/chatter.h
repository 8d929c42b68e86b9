#pragma once

#include "module/spelling/chat_message.h"
#include "proto/spelling_codec.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

class SpellingGame;

// The room chat: the history in arrival order (newest last), the user's own lines sent to the room
// topic, the server's lines and withdrawals applied, and the game's system lines.
class Chatter
{
public:
    // Messages added or removed, whether they were removed, whether they are the user's own.
    using Listener = std::function<void(const std::vector<MessagePtr> &messages, bool removed, bool mine)>;

    static constexpr int maxLength = 150;
    // A line more than this many whole minutes after the previous one gets a time separator.
    static constexpr int separatorMinutes = 5;

    explicit Chatter(SpellingGame &game);

    // Throws "房间已禁止聊天", "消息不能为空串", "消息长度超过上限" or "消息发送失败".
    void sendText(const QString &text);

    void onReceiveChatPlayer(const spellingpb::ChatPlayer &message);
    void onReceiveChatSystem(const spellingpb::ChatSystem &message);
    void onReceiveChatWithdraw(const spellingpb::ChatWithdraw &message);

    void appendChatText(qint64 id, qint64 sender, const QString &text, bool mine);
    // id: the message's own, now in milliseconds when absent.
    void appendSystemText(const QString &text, std::optional<qint64> id = std::nullopt);
    void appendSystemHint(const QString &text);

    const std::vector<MessagePtr> &history() const { return _history; }
    void setListener(Listener listener) { _listener = std::move(listener); }

private:
    void addHistory(MessagePtr message, bool mine);

    SpellingGame &_game;
    QString _topic;
    std::vector<MessagePtr> _history;
    std::optional<QDateTime> _lastTime;
    Listener _listener;
};
