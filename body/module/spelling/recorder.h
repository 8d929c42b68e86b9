#pragma once

#include <QString>

class SpellingGame;

// The user's own word count in a running race: typed changes come in through changeWord; the count
// goes to the room topic (RecordWord, QoS 0) on the game's report ticks, or at once when a word
// race's target is reached.
class Recorder
{
public:
    explicit Recorder(SpellingGame &game);

    // A change of the user's typed words (negative when deleted); only while running with a record.
    void changeWord(qint64 delta);
    // Sends the own count when it changed since the last successful report.
    void reportWord();
    void markChanged() { _changed = true; }
    bool changed() const { return _changed; }

private:
    bool sendWriteData(qint64 words);

    SpellingGame &_game;
    QString _topic;
    bool _changed = false;
};
