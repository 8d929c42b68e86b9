#pragma once

#include <QCoroTask>
#include <QList>

// One unit of the day's writing record; time is absolute local seconds (above 1e9) or an offset.
struct WriteWordsUnit
{
    enum Kind { Input, Enter, Pause, Resume, Lazy };

    Kind kind = Input;
    qint64 time = 0;
    int alter = 0; // Input: the signed word change
    bool appIsFront = false; // Pause: whether the program was in front

    bool operator==(const WriteWordsUnit &) const = default;
};

// The day's collector of writing units; the writing statistics implement it.
class WriteWordsSink
{
public:
    virtual ~WriteWordsSink() = default;
    virtual void input(QList<WriteWordsUnit> units, bool flush) = 0;
    virtual void finish(QList<WriteWordsUnit> units) = 0;
    virtual QCoro::Task<void> flush() = 0;
};
