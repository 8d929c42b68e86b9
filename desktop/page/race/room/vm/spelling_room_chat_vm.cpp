/*
 * Mirrors a chat history as a list of shared lines for a view, and sends the typed text. It starts
 * from a copy of the chatter's history and then follows the listener: new lines go to the end and
 * are announced as an index range, a withdrawn one is removed and announced by its pointer.
 */
#include "desktop/page/race/room/vm/spelling_room_chat_vm.h"

#include "module/spelling/chatter.h"
#include "module/spelling/spelling_types.h"
#include "tool/time/times.h"

#include <QPointer>

SpellingRoomChatVm::SpellingRoomChatVm(Chatter &chatter, Env env, QObject *parent)
    : QObject(parent)
    , _chatter(chatter)
    , _env(std::move(env))
    , _lines(chatter.history())
{
    if (!_env.builtAt.isValid())
        _env.builtAt = QDateTime::currentDateTime();
    QPointer<SpellingRoomChatVm> self(this);
    _chatter.setListener([self](const std::vector<MessagePtr> &lines, bool withdrawn, bool mine) {
        if (self)
            self->onLines(lines, withdrawn, mine);
    });
}

SpellingRoomChatVm::~SpellingRoomChatVm()
{
    // The chatter is held by reference, so it must outlive this object.
    _chatter.setListener({});
}

SpellingRoomChatVm::LineKind SpellingRoomChatVm::kindOf(const Message &line) const
{
    switch (line.kind()) {
    case Message::Kind::time:
        return LineKind::time;
    case Message::Kind::systemHint:
        return LineKind::hint;
    case Message::Kind::systemText:
        return LineKind::system;
    case Message::Kind::text:
        break;
    }
    const auto *chat = dynamic_cast<const ChatMessage *>(&line);
    // A text line that is not a ChatMessage has no sender to compare and counts as another's.
    return chat && chat->sender() == _env.selfUid ? LineKind::self : LineKind::other;
}

QString SpellingRoomChatVm::timeText(const QDateTime &time, const QDateTime &builtAt)
{
    const QDateTime local = time.toLocalTime();
    // Both dates are compared in local time, and the day is that of builtAt, not of the present
    // moment.
    if (local.date() == builtAt.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return Times::formatDateDay(local);
}

bool SpellingRoomChatVm::setInput(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == _input)
        return false;
    _input = trimmed;
    return true;
}

bool SpellingRoomChatVm::send()
{
    if (_input.isEmpty())
        return false;
    try {
        _chatter.sendText(_input);
    } catch (const std::exception &error) {
        if (_env.showInfo)
            _env.showInfo(errorText(error));
        // The input is kept on failure, so the same text can be sent again.
        return false;
    }
    _input.clear();
    emit inputCleared();
    return true;
}

void SpellingRoomChatVm::onLines(const std::vector<MessagePtr> &lines, bool withdrawn, bool mine)
{
    if (lines.empty())
        return;
    if (withdrawn) {
        const MessagePtr &gone = lines.front();
        for (int i = int(_lines.size()) - 1; i >= 0; --i) {
            if (_lines[size_t(i)]->equals(*gone)) {
                // Copied before the erase, so the message is still alive for the receivers of
                // removed.
                const MessagePtr held = _lines[size_t(i)];
                _lines.erase(_lines.begin() + i);
                emit removed(held);
                break;
            }
        }
        // The notice depends on the sender alone and appears even if the line was not in the list.
        const auto *chat = dynamic_cast<const ChatMessage *>(gone.get());
        if (chat && chat->sender() == _env.selfUid && _env.showFail)
            _env.showFail(QStringLiteral("请勿发表不当言论！"));
        return;
    }
    // With 10 lines held and 2 arriving, the signal carries first 10 and count 2.
    const int first = int(_lines.size());
    _lines.insert(_lines.end(), lines.begin(), lines.end());
    emit appended(first, int(lines.size()), mine);
}
