/*
 * Turns CSV text into random-name entries in two passes. readRows walks the characters once and
 * splits them into rows of text cells; parse then skips the header and converts the cells through
 * number(). A malformed row throws, so the caller gets the whole list or nothing.
 */
#include "data/database/random_name/random_name_csv.h"

#include "util/app_exception.h"

#include <QStringList>

namespace {

// Splits the text into rows of fields, honouring quotes (a doubled quote inside quotes is one).
QList<QStringList> readRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Tells an empty field from a blank line: a line holding only "" yields a row with one empty
    // field, while a blank line yields no row.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Looks one character ahead: "a""b" becomes a"b, and a lone quote ends the quoted
                // part.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Keeps a last row that has no line end after it.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

qint64 number(const QString &cell, qsizetype line)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return -1;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        throw AppException(QStringLiteral("随机取名数据第%1行格式错误").arg(line));
    return value;
}

} // namespace

QList<RandomNamePo> RandomNameCsv::parse(QString text)
{
    // Works inside quotes too, where "\n\r" reaches the content as a single "\r".
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\r"));
    const QList<QStringList> rows = readRows(text);
    QList<RandomNamePo> result;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &cells = rows.at(i);
        // Cells after the fifth are accepted and ignored.
        if (cells.size() < 5)
            throw AppException(QStringLiteral("随机取名数据第%1行格式错误").arg(i + 1));
        const RandomNamePo po = RandomNamePo::of(number(cells.at(0), i + 1), number(cells.at(1), i + 1),
            number(cells.at(2), i + 1), number(cells.at(3), i + 1), cells.at(4));
        result << po;
    }
    return result;
}
