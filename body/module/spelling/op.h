#pragma once

#include <QString>

#include <optional>

namespace google::protobuf {
class MessageLite;
}

class SpellingGame;

// The user's operations to the race server, published to "s/<roomNo>/0" at QoS 1. A failed user
// operation is logged with its tag and raised as "操作失败"; online and sync only log.
class Op
{
public:
    explicit Op(SpellingGame &game);

    const QString &topic() const { return _topic; }

    void online();
    void sync();
    void changeRoomInfo(
        std::optional<QString> name, std::optional<QString> intro, std::optional<QString> password);
    void changeTiming(std::optional<bool> repeat, std::optional<int> timing);
    void changeCondition(const QString &condition);
    void kick(qint64 uid);
    void transferOwner(qint64 uid);
    void prepare(bool action);
    // Sets the user's remind cooldown first.
    void remind();
    void start();
    void leave();

private:
    // True when sent; on failure logs "<tag><error>" and, when `raise`, throws "操作失败".
    bool send(const char *tag, quint32 id, const google::protobuf::MessageLite &message, bool raise);

    SpellingGame &_game;
    QString _topic;
};
