/*
 * Passes push messages for a race to its game. Each payload starts with a message id, which is
 * taken off and returned to the caller, while the rest goes to the game's handleMessage.
 */
#include "module/spelling/spelling_subscriber.h"

#include "module/messager/message_framing.h"
#include "module/spelling/op.h"
#include "module/spelling/spelling_game.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <stdexcept>

SpellingSubscriber::SpellingSubscriber(QString topic, SpellingGame *game, const char *name)
    : MessageSubscriber(std::move(topic))
    , _game(game)
    , _name(name)
{ }

quint32 SpellingSubscriber::onReceive(const QString &topic, QByteArray payload)
{
    quint32 id = 0;
    try {
        id = readAndRemoveInt(payload);
    } catch (const std::out_of_range &) {
        throw AppException(QStringLiteral("拼字消息过短：%1字节").arg(payload.size()));
    }
    // Without a game the message is dropped, yet its id is still returned.
    if (!_game)
        return id;
    _game->log(QLatin1String(_name) + QStringLiteral("#onReceive topic:") + topic
        + QStringLiteral(" messageId:") + QString::number(id) + QStringLiteral(" length:")
        + QString::number(payload.size()));
    _game->handleMessage(id, payload);
    return id;
}

void PlayerSubscriber::onSubscribe(bool ok)
{
    SpellingSubscriber::onSubscribe(ok);
    if (!_game)
        return;
    // Online is called only once the player topic is subscribed; a failed subscription is just
    // logged.
    if (ok)
        _game->op().online();
    else
        CommonLog::logError(
            QStringLiteral("Player订阅失败 self:%1 roomNo:%2").arg(_game->uid()).arg(_game->roomNo()));
}
