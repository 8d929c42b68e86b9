/*
 * Takes the user's typed changes into the game's records and publishes the resulting total, not
 * the change, so a lost report is made good by the next one.
 */
#include "module/spelling/recorder.h"

#include "module/messager/message_sender.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_subscriber.h"
#include "util/app_exception.h"

#include <algorithm>
#include <limits>

Recorder::Recorder(SpellingGame &game)
    : _game(game)
    , _topic(QStringLiteral("s/%1").arg(game.roomNo()))
{ }

void Recorder::changeWord(qint64 delta)
{
    if (_game.lifecycle() != Lifecycle::running || !_game.selfRecord() || _game.hasLeft())
        return;
    _game.onLocalRecordWord(delta);
}

void Recorder::reportWord()
{
    const PlayerRecord *own = _game.selfRecord();
    if (!_changed || !own)
        return;
    // The mark is cleared only after a send that did not throw, so a failed one is tried again on
    // the next report.
    if (sendWriteData(own->words))
        _changed = false;
}

bool Recorder::sendWriteData(qint64 words)
{
    try {
        spellingpb::RecordWord message;
        message.set_uid(quint64(_game.uid()));
        // The field is filled from 32 bits: a count of 3000000000 goes out as 2147483647.
        message.set_words(qint32(std::min<qint64>(words, std::numeric_limits<qint32>::max())));
        _game.roomSub()->sender().sendRawMessage(_topic, SpellingCodec::recordWord,
            SpellingCodec::encode(message), MessageSender::Qos::atMostOnce);
        _game.log(QStringLiteral("sendWriteData words:%1").arg(words));
        return true;
    } catch (const std::exception &error) {
        _game.log(QStringLiteral("Recorder#_sendWriteData:") + errorText(error));
        return false;
    }
}
