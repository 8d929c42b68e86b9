/*
 * Models chat lines as small objects that have no setters and are shared through pointers to
 * const, so a history and its listeners can hold the same line. The base carries a kind tag and an
 * id, the chat branch adds sender and text, and the concrete classes fix the tag. Constructors of
 * the intermediate classes are protected, so only concrete lines can be created.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// One line of the room chat. Equal when of the same kind with the same id (and, for chat lines, the
// same sender).
class Message
{
public:
    enum class Kind { text, systemText, systemHint, time };

    virtual ~Message() = default;
    Kind kind() const { return _kind; }
    qint64 id() const { return _id; }
    virtual bool equals(const Message &other) const { return _kind == other._kind && _id == other._id; }
    virtual QString toString() const { return {}; }

protected:
    Message(Kind kind, qint64 id)
        : _kind(kind)
        , _id(id)
    { }

private:
    Kind _kind;
    qint64 _id;
};

class ChatMessage : public Message
{
public:
    // 0 for system lines.
    qint64 sender() const { return _sender; }
    const QString &content() const { return _content; }
    // Another kind of line without a sender makes the cast null and the result false. Id 7 from
    // sender 1 differs from id 7 from sender 2.
    bool equals(const Message &other) const override
    {
        const auto *chat = dynamic_cast<const ChatMessage *>(&other);
        return Message::equals(other) && chat && chat->_sender == _sender;
    }
    // Agrees with equals(): equal lines have the same id and sender, hence the same hash. With
    // sender 0 the hash is just the id. The kind is not mixed in, so unequal lines may share a
    // hash.
    size_t hash() const { return size_t(id()) ^ size_t(_sender); }

protected:
    ChatMessage(Kind kind, qint64 id, qint64 sender, QString content)
        : Message(kind, id)
        , _sender(sender)
        , _content(std::move(content))
    { }

private:
    qint64 _sender;
    QString _content;
};

class TextMessage : public ChatMessage
{
public:
    TextMessage(qint64 id, qint64 sender, QString content)
        : ChatMessage(Kind::text, id, sender, std::move(content))
    { }
    QString toString() const override
    {
        return QStringLiteral("TextMessage{sender: ") + QString::number(sender())
            + QStringLiteral(" content: ") + content() + QLatin1Char('}');
    }
};

// The inherited constructor stays protected; the two classes below pass 0 as the sender.
class SystemMessage : public ChatMessage
{
protected:
    using ChatMessage::ChatMessage;
};

class SystemTextMessage : public SystemMessage
{
public:
    SystemTextMessage(qint64 id, QString content)
        : SystemMessage(Kind::systemText, id, 0, std::move(content))
    { }
    QString toString() const override
    {
        return QStringLiteral("SystemTextMessage{content: ") + content() + QLatin1Char('}');
    }
};

class SystemHintMessage : public SystemMessage
{
public:
    SystemHintMessage(qint64 id, QString content)
        : SystemMessage(Kind::systemHint, id, 0, std::move(content))
    { }
    QString toString() const override
    {
        return QStringLiteral("SystemHintMessage{content: ") + content() + QLatin1Char('}');
    }
};

// A separator with the local date and time.
class TimeMessage : public Message
{
public:
    // The id comes from the caller and is not derived from the time here.
    TimeMessage(qint64 id, QDateTime time)
        : Message(Kind::time, id)
        , _time(std::move(time))
    { }
    const QDateTime &time() const { return _time; }

private:
    QDateTime _time;
};

using MessagePtr = std::shared_ptr<const Message>;
