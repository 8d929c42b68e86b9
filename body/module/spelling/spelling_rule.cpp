/*
 * Turns a room's play and target text into a rule with a word or minute target, and a condition
 * back into display text. Unknown plays are refused before the text is parsed. With play 1 and
 * "500", make returns a WordSpellingRule whose condition displays as 500字.
 */
#include "module/spelling/spelling_rule.h"

#include "util/app_exception.h"

QString SpellingCondition::displayString() const
{
    return displayString(qint64(_kind), QString::number(_number));
}

QString SpellingCondition::displayString(qint64 play, const QString &number)
{
    return number + unitOf(play);
}

QString SpellingCondition::unitOf(qint64 play)
{
    return play == qint64(SpellingPlay::word) ? QStringLiteral("字") : QStringLiteral("分钟");
}

qint64 SpellingRule::parseNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // Empty text, non-digits and values beyond 64 bits fail here; zero and negative numbers pass.
    if (!ok)
        throw AppException(QStringLiteral("拼字目标不是整数：") + text.left(32));
    return number;
}

std::unique_ptr<SpellingRule> SpellingRule::make(qint64 play, const QString &condition)
{
    if (play != qint64(SpellingPlay::word) && play != qint64(SpellingPlay::time))
        throw AppException(QStringLiteral("不支持的拼字模式"));
    const qint64 number = parseNumber(condition);
    if (play == qint64(SpellingPlay::word))
        return std::make_unique<WordSpellingRule>(number);
    return std::make_unique<TimeSpellingRule>(number);
}

void SpellingRule::updateCondition(const QString &text)
{
    // Parsed first, so bad text throws with the old condition kept and no signal sent.
    const qint64 number = parseNumber(text);
    _condition = play() == SpellingPlay::word ? SpellingCondition(WordCondition(number))
                                              : SpellingCondition(TimeCondition(number));
    emit conditionChanged();
}
