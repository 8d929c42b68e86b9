#pragma once

#include "module/spelling/chat_message.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class Chatter;

// The chat card of a room: the lines the room kept since it was entered, followed live while the
// card is the chatter's one listener, and the input with its send rule.
class SpellingRoomChatVm : public QObject
{
    Q_OBJECT

public:
    enum class LineKind { time, hint, system, self, other };

    static constexpr int maxInput = 150;

    struct Env
    {
        qint64 selfUid = 0;
        std::function<void(const QString &)> showInfo;
        std::function<void(const QString &)> showFail;
        // The moment the list is built, for the time separators.
        QDateTime builtAt;
    };

    SpellingRoomChatVm(Chatter &chatter, Env env, QObject *parent = nullptr);
    ~SpellingRoomChatVm() override;

    const std::vector<MessagePtr> &lines() const { return _lines; }
    LineKind kindOf(const Message &line) const;
    QString timeText(const QDateTime &time) const { return timeText(time, _env.builtAt); }
    // "HH:mm" on the day of `builtAt`, else the date with the time.
    static QString timeText(const QDateTime &time, const QDateTime &builtAt);

    // The edited input; answers whether the stored (trimmed) text changed.
    bool setInput(const QString &text);
    const QString &inputText() const { return _input; }
    bool canSend() const { return !_input.isEmpty(); }
    // Sends the input: true when it went (the input is then empty), false when empty or refused (the
    // refusal shown as a plain toast, the input kept).
    bool send();

signals:
    void appended(int first, int count, bool scrollToLatest);
    // The withdrawn line as the list held it.
    void removed(const MessagePtr &line);
    void inputCleared();

private:
    void onLines(const std::vector<MessagePtr> &lines, bool withdrawn, bool mine);

    Chatter &_chatter;
    Env _env;
    std::vector<MessagePtr> _lines;
    QString _input;
};
