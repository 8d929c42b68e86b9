#pragma once

#include "util/hook_bag.h"

#include <QByteArray>
#include <QString>

class NoticeCenter;

// Turns the body of one push (the payload without its 4-byte id) into its effect.
class PushHandler
{
public:
    // What the account pushes reach besides the account state itself. A receiver without them (a
    // test's) drops the notice pushes and the prompts.
    struct Account : HookBag
    {
        Account()
            : HookBag("PushHandler::Account")
        { }

        Required<NoticeCenter &()> notices {this, "notices"};
        // A one-button prompt (not awaited).
        Required<void(const QString &title, const QString &text)> showPrompt {this, "showPrompt"};
        // This installation's device id; the receiver sets it.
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
