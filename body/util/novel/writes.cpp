/*
 * Stateless rules for counting words, showing totals and amounts, and deriving titles. wordCount()
 * scans by hand for what excludeCharRegex() describes as a pattern, and isWhiteSpace() and
 * whiteSpaceClass() spell out the same set, so a change to one of a pair must be made in the
 * other. The regular expressions are built on first use and kept from then on.
 */
#include "util/novel/writes.h"

#include "util/novel/chinese_number.h"

#include <cmath>

namespace {

constexpr char16_t styleOpen = u'«';
constexpr char16_t styleClose = u'»';
constexpr char16_t styleEnd = u'‼';

} // namespace

bool Writes::isWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == 0x20 || (u >= 0x09 && u <= 0x0D);
    switch (u) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

int Writes::wordCount(QStringView text)
{
    const QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype removed = 0;
    // The next "»" at or after some position: found once and reused while it lies ahead, so a text
    // full of "«" without "»" is still read in one pass.
    qsizetype close = -1;
    bool closeKnown = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i].unicode();
        if (u == styleEnd || isWhiteSpace(data[i])) {
            ++removed;
        } else if (u == styleOpen) {
            // Search again only once the known "»" has been passed. A result of -1 stays valid,
            // since what is absent after an earlier position is absent after a later one.
            if (!closeKnown || (close >= 0 && close <= i)) {
                close = text.indexOf(QChar(styleClose), i + 1);
                closeKnown = true;
            }
            if (close < 0)
                continue; // no "»" after this point: no opener can close any more
            // "«»" has nothing inside, so both characters are counted. In "«b»x" the opener is at
            // 0 and the close at 2: three units are removed and one is left. Jumping to the close
            // keeps white space inside the style from being removed twice.
            if (close > i + 1) {
                removed += close - i + 1;
                i = close;
            }
        }
    }
    return int(n - removed);
}

const QString &Writes::whiteSpaceClass()
{
    static const QString set
        = QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                         "\\x{205F}\\x{3000}\\x{FEFF}]");
    return set;
}

const QRegularExpression &Writes::excludeCharRegex()
{
    static const QRegularExpression regex(whiteSpaceClass() + QStringLiteral("|«[^»]+»|‼"));
    return regex;
}

QString Writes::humanWords(qint64 words)
{
    if (words <= 0)
        return QStringLiteral("0");
    QString text;
    while (words > 0) {
        const qint64 group = words % 1000;
        words /= 1000;
        // Groups come lowest first, and one with more digits above it keeps its zeros: 1005 gives
        // "005", then "1", joined as "1,005".
        const QString part
            = words > 0 ? QStringLiteral("%1").arg(group, 3, 10, QLatin1Char('0')) : QString::number(group);
        text = text.isEmpty() ? part : part + QLatin1Char(',') + text;
    }
    return text;
}

QString Writes::simpleWords(qint64 words)
{
    // Exactly 10000 still shows as "10000字"; 12345 shows as "1.2万字".
    if (words > 10000)
        return QString::number(double(words) / 10000, 'f', 1) + QStringLiteral("万字");
    return QString::number(words) + QStringLiteral("字");
}

QString Writes::humanMoney(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    // One decimal more than needed is written and then chopped: 1.239 becomes "1.23", and 12 goes
    // from "12.000" to "12.00" to "12".
    QString text = QString::number(amount, 'f', 3);
    text.chop(1);
    return text.remove(QStringLiteral(".00"));
}

std::optional<QString> Writes::chapterTitleOrderly(const QString &title)
{
    static const QRegularExpression start(QStringLiteral(
        "^(第?)(0*)([0-9零一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]{1,10})([章回节集期篇部]?)"));
    const QRegularExpressionMatch match = start.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    QString zeros = match.captured(2);
    const QString number = match.captured(3);
    QString unit = match.captured(4);
    // Without a unit a space closes the number, so that the title's own words can follow it.
    if (unit.isEmpty())
        unit = QStringLiteral(" ");
    bool ascii = false;
    const qint64 value = number.toLongLong(&ascii);
    QString next;
    if (ascii) {
        next = QString::number(value + 1);
        const qsizetype gained = next.size() - number.size();
        // A number that grows a digit uses up one leading zero, which keeps the width: 009 has
        // zeros "00" and number "9", the next is "10", one zero goes, and "010" results. With no
        // zeros left the title simply widens, 99 to 100.
        zeros.chop(std::min(gained, zeros.size()));
    } else {
        const qint64 read = chineseNumber().chnToNum(number);
        // numToChn() throws from 10^16 up, so the largest value it can write has no successor
        // here.
        if (read >= 9999999999999999LL)
            return std::nullopt; // beyond what the numerals can write
        next = chineseNumber().numToChn(read + 1);
        zeros.clear();
    }
    return match.captured(1) + zeros + next + unit;
}

QString Writes::singleName(const QString &names)
{
    // Only the full-width comma separates names; an ASCII comma stays part of the name.
    const qsizetype comma = names.indexOf(u'，');
    return comma < 0 ? names : names.left(comma);
}
