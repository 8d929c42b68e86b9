#include "entity/vo/chapter_vo.h"

namespace {

// "<n> B" below 1024, else the count in K, M, G, T or P with decimals only when not a whole unit.
QString parseFileSize(std::int64_t bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char units[] = {'K', 'M', 'G', 'T', 'P'};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    QString number = QString::number(value, 'f', 2);
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return QStringLiteral("%1 %2").arg(number, QChar::fromLatin1(units[unit]));
}

} // namespace

QString ChapterInfoVo::size() const
{
    return parseFileSize(content.toUtf8().size());
}
