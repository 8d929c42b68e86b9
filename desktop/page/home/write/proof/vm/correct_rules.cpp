/*
 * Turns proof-reading figures into prices, percentages, text ranges and message lines, keeping no
 * state between calls. Ranges are half-open pairs of character offsets: cleanRange derives one
 * from the operation code, and rangeIn builds on it to refuse a range that does not fit the text.
 */
#include "correct_rules.h"

#include <cmath>

qint64 CorrectRules::costLing(qint64 lingPerThousand, qint64 words)
{
    if (words <= 1000)
        return lingPerThousand;
    // Adding 999 rounds the integer division up: 1001 words give 2000 / 1000 = 2 thousands, and
    // 2000 words also give 2.
    return lingPerThousand * ((words + 999) / 1000);
}

int CorrectRules::percent(double progress)
{
    // A progress of 0.37 gives 7.4, floored to 7, so 0.35 and then 35. The tiny addend below keeps
    // a product just under a whole number from losing one.
    const double steps = std::floor(progress * 20) / 20;
    return int(std::floor(steps * 100 + 1e-9));
}

QString CorrectRules::memberLine(qint64 vipType)
{
    if (vipType == 3)
        return QStringLiteral("您是专业会员，享有优先纠错权");
    if (vipType == 2)
        return QStringLiteral("您是高级会员，享有优先纠错权");
    return QStringLiteral("您是普通会员，需排队等待纠错");
}

std::pair<int, int> CorrectRules::cleanRange(const CorrectedDto &correct)
{
    const int position = int(correct.position);
    switch (correct.operation) {
    case addBefore:
        return {position, position + 1};
    case addAfter:
        // At position 0 the range starts at -1, which rangeIn refuses.
        return {position - 1, position};
    default:
        // Unknown operation codes land here too; an empty origin gives an empty range, which
        // rangeIn also refuses.
        return {position, position + int(correct.origin.size())};
    }
}

std::optional<std::pair<int, int>> CorrectRules::rangeIn(const CorrectedDto &correct, int length)
{
    const std::pair<int, int> range = cleanRange(correct);
    if (range.first < 0 || range.second <= range.first || range.second > length)
        return std::nullopt;
    return range;
}

QString CorrectRules::resultMessage(int left, bool received)
{
    if (left == 0)
        return received ? QStringLiteral("恭喜你，错误已全部修改") : QStringLiteral("恭喜你，未发现错误");
    return QStringLiteral("纠错完成，当前错误数：") + QString::number(left);
}

QString CorrectRules::targetMessage(const CorrectedDto &correct, const QString &rangeText)
{
    QString message;
    if (correct.explain && !correct.explain->isEmpty())
        message = *correct.explain + QStringLiteral("，");
    switch (correct.operation) {
    case replace:
        return message + QStringLiteral("请考虑将“") + correct.origin + QStringLiteral("”替换为“")
            + correct.correct + QStringLiteral("”");
    case remove:
        return message + QStringLiteral("请考虑删除“") + correct.origin + QStringLiteral("”");
    case addBefore:
        return message + QStringLiteral("请考虑在“") + rangeText + QStringLiteral("”前面添加“")
            + correct.correct + QStringLiteral("”");
    case addAfter:
        return message + QStringLiteral("请考虑在“") + rangeText + QStringLiteral("”后面添加“")
            + correct.correct + QStringLiteral("”");
    default:
        return message + QStringLiteral("未知错误") + QString::number(correct.operation);
    }
}
