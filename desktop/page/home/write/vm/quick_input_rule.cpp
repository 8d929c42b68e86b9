/*
 * Checks a new phrase, or the size of the list, and answers with the message of the first rule
 * broken, or none.
 */
#include "quick_input_rule.h"

std::optional<QString> QuickInputRule::refusal(const QString &phrase, const QStringList &existing)
{
    if (phrase.isEmpty())
        return QStringLiteral("请输入快捷输入内容");
    if (phrase.contains(QLatin1Char(';')))
        return QStringLiteral("不能包含字符';'");
    if (existing.contains(phrase))
        return QStringLiteral("已存在同名项");
    return std::nullopt;
}

std::optional<QString> QuickInputRule::countRefusal(const QStringList &existing)
{
    // 99 phrases leave room for one more, 100 do not.
    if (existing.size() >= maxCount)
        return QStringLiteral("数量已达上限");
    return std::nullopt;
}
