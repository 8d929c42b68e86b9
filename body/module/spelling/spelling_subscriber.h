#pragma once

#include "module/messager/message_subscriber.h"

#include <QPointer>

class SpellingGame;

// A topic of a race room on the push connection: every message goes to the room's log (topic, id
// and length only) and then to the game.
class SpellingSubscriber : public MessageSubscriber
{
public:
    SpellingSubscriber(QString topic, SpellingGame *game, const char *name);

    quint32 onReceive(const QString &topic, QByteArray payload) override;
    // The game is gone: later messages are dropped.
    void detach() { _game = nullptr; }

protected:
    QPointer<SpellingGame> _game;

private:
    const char *_name;
};

// "s/<roomNo>": the room's events, word counts and chat.
class RoomSubscriber : public SpellingSubscriber
{
public:
    RoomSubscriber(QString topic, SpellingGame *game)
        : SpellingSubscriber(std::move(topic), game, "RoomSubscriber")
    { }
};

// "s/<roomNo>/<uid>": the user's own events; each confirmed subscription announces the user online.
class PlayerSubscriber : public SpellingSubscriber
{
public:
    PlayerSubscriber(QString topic, SpellingGame *game)
        : SpellingSubscriber(std::move(topic), game, "PlayerSubscriber")
    { }

    void onSubscribe(bool ok) override;
};
