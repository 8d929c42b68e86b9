#include "quick_input_rule.h"

std::optional<QString> QuickInputRule::refusal(const QString &phrase, const QStringList &existing)
{
    if (phrase.contains(QLatin1Char(';')))
        return QStringLiteral("不能包含字符';'");
    if (existing.contains(phrase))
        return QStringLiteral("已存在同名项");
    return std::nullopt;
}
