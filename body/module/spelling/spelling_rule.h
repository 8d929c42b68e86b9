#pragma once

#include "module/spelling/spelling_types.h"

#include <QObject>

#include <memory>

// The target of a race: a number of words or of minutes.
class SpellingCondition
{
public:
    SpellingPlay kind() const { return _kind; }
    qint64 number() const { return _number; }
    // "500字" or "30分钟".
    QString displayString() const;
    // The same from a room's play (1 words, 2 minutes) and its target as the service writes it.
    static QString displayString(qint64 play, const QString &number);
    // "字" for a word race (play 1), "分钟" for a time race.
    static QString unitOf(qint64 play);
    // The words a record has to reach: the number, or 300 a minute in a time race.
    qint64 targetWords() const { return _kind == SpellingPlay::word ? _number : _number * 300; }

protected:
    SpellingCondition(SpellingPlay kind, qint64 number)
        : _kind(kind)
        , _number(number)
    { }

private:
    SpellingPlay _kind;
    qint64 _number;
};

class WordCondition : public SpellingCondition
{
public:
    explicit WordCondition(qint64 words)
        : SpellingCondition(SpellingPlay::word, words)
    { }
};

class TimeCondition : public SpellingCondition
{
public:
    explicit TimeCondition(qint64 minutes)
        : SpellingCondition(SpellingPlay::time, minutes)
    { }
};

// The room's mode with its current target; conditionChanged is the condition stream.
class SpellingRule : public QObject
{
    Q_OBJECT

public:
    // By the room's play (1 word, 2 time); "不支持的拼字模式" for any other value.
    static std::unique_ptr<SpellingRule> make(qint64 play, const QString &condition);

    SpellingPlay play() const { return _condition.kind(); }
    const SpellingCondition &condition() const { return _condition; }
    // Parses the decimal text into a condition of this rule's kind and tells the stream.
    void updateCondition(const QString &text);
    static qint64 parseNumber(const QString &text);

signals:
    void conditionChanged();

protected:
    explicit SpellingRule(SpellingCondition condition)
        : _condition(condition)
    { }

private:
    SpellingCondition _condition;
};

class WordSpellingRule : public SpellingRule
{
public:
    explicit WordSpellingRule(qint64 words)
        : SpellingRule(WordCondition(words))
    { }
};

class TimeSpellingRule : public SpellingRule
{
public:
    explicit TimeSpellingRule(qint64 minutes)
        : SpellingRule(TimeCondition(minutes))
    { }
};
