#pragma once

#include <QString>

// Converts between integers and Chinese numerals (一千零一, 三亿五千万). One process-wide instance,
// chineseNumber(); it holds only constant tables.
class ChineseNumber
{
public:
    // 0 gives "零"; values below 0 or from 10^16 up are out of range and fail.
    QString numToChn(qint64 n) const;
    // Reads digits 零 to 九 with the units 十 百 千 万 亿; other characters are skipped. Numbers written
    // with the unit 万亿 are not read correctly.
    qint64 chnToNum(const QString &text) const;

private:
    friend const ChineseNumber &chineseNumber();
    ChineseNumber() = default;

    QString sectionToChinese(int section) const;
    qint64 sectionChinese(QStringView text) const;
};

const ChineseNumber &chineseNumber();
