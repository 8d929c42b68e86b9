#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class NoticeCenter;

// Turns the body of one push (the payload without its 4-byte id) into its effect.
class PushHandler
{
public:
    // What the account pushes reach besides the account state itself.
    struct Account
    {
        std::function<NoticeCenter &()> notices;
        // A one-button prompt (not awaited).
        std::function<void(const QString &title, const QString &text)> showPrompt;
        // This installation's device id.
        QString deviceId;

        static Account standard();
    };

    explicit PushHandler(quint32 id)
        : _id(id)
    { }
    virtual ~PushHandler() = default;

    quint32 id() const { return _id; }
    // Throws when the body does not decode.
    virtual void handle(const QByteArray &body) = 0;

private:
    quint32 _id;
};
