#include "util/novel/chinese_number.h"

#include "util/app_exception.h"

#include <QtNumeric>

#include <limits>

namespace {

const QChar digits[] = {u'零', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};
const QString sectionUnits[]
    = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};
const QString positionUnits[] = {QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};

constexpr qint64 sectionBase = 10000;
constexpr qint64 upperLimit = 10000000000000000LL; // 10^16

// The value of a digit or a unit inside a section; -1 for any other character.
int valueOf(QChar c)
{
    for (int i = 0; i < 10; ++i) {
        if (digits[i] == c)
            return i;
    }
    switch (c.unicode()) {
    case u'十':
        return 10;
    case u'百':
        return 100;
    case u'千':
        return 1000;
    default:
        return -1;
    }
}

// Saturating arithmetic: an absurd numeral (千千千…) reads as a huge number instead of overflowing.
qint64 addSat(qint64 a, qint64 b)
{
    qint64 r;
    return qAddOverflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

qint64 mulSat(qint64 a, qint64 b)
{
    qint64 r;
    return qMulOverflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

} // namespace

const ChineseNumber &chineseNumber()
{
    static const ChineseNumber instance;
    return instance;
}

QString ChineseNumber::numToChn(qint64 n) const
{
    if (n < 0 || n >= upperLimit)
        throw AppException(QStringLiteral("数字超出范围：%1").arg(n));
    if (n == 0)
        return QString(digits[0]);
    QString result;
    qint64 previous = 0;
    for (int i = 0; n > 0; ++i, n /= sectionBase) {
        const int section = int(n % sectionBase);
        if (i > 0 && previous >= 1 && previous <= 999)
            result.prepend(digits[0]);
        if (section != 0)
            result.prepend(sectionToChinese(section) + sectionUnits[i]);
        previous = section;
    }
    return result;
}

QString ChineseNumber::sectionToChinese(int section) const
{
    QString text;
    int below = 0; // the digit just below the current position
    for (int position = 0; section > 0; ++position, section /= 10) {
        const int digit = section % 10;
        const bool leading = section < 10;
        if (digit != 0) {
            if (position == 1 && digit == 1 && leading)
                text.prepend(positionUnits[1]);
            else
                text.prepend(digits[digit] + positionUnits[position]);
        } else if (below != 0) {
            text.prepend(digits[0]);
        }
        below = digit;
    }
    return text;
}

qint64 ChineseNumber::chnToNum(const QString &input) const
{
    QString text = input.startsWith(u'十') ? QString(digits[1]) + input : input;
    // Each 零 met is dropped and the character after it is kept as it is (so of two 零 in a row the
    // second stays).
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == digits[0])
            text.remove(i, 1);
    }
    const qsizetype yi = text.lastIndexOf(u'亿');
    const qsizetype wan = text.lastIndexOf(u'万');
    const QStringView view(text);
    qint64 yiSection = 0;
    qint64 wanSection = 0;
    if (yi >= 0)
        yiSection = sectionChinese(view.left(yi));
    if (wan > yi)
        wanSection = sectionChinese(view.mid(yi + 1, wan - yi - 1));
    const qsizetype lowFrom = std::max(yi, wan) + 1;
    const qint64 low = sectionChinese(view.mid(lowFrom));
    return addSat(addSat(mulSat(yiSection, 100000000LL), mulSat(wanSection, sectionBase)), low);
}

qint64 ChineseNumber::sectionChinese(QStringView text) const
{
    qint64 sum = 0;
    qint64 pending = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int value = valueOf(text[i]);
        if (value < 0)
            continue;
        if (value >= 10) {
            if (i == 0)
                pending = 1; // a section that starts with its unit (十, 十万) has one of it
            pending = mulSat(pending, value);
            sum = addSat(sum, pending);
        } else if (i == text.size() - 1) {
            sum = addSat(sum, value);
        } else {
            pending = value;
        }
    }
    return sum;
}
