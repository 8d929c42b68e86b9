/*
 * Reads a country-code CSV into a list that begins with four fixed entries. loadCountryData()
 * awaits load(), which hands the file read and parse() to a background job; parse() splits the
 * text with parseCsv() and then checks each data row. A row that breaks the format raises
 * AppException instead of yielding a partial list.
 */
#include "tool/country/country_code_utils.h"

#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QFile>

namespace {

struct Field
{
    QString text;
    bool quoted = false;
};

// Comma-separated values with double-quoted texts ("" inside quotes is one quote); rows end with
// CR LF (a lone CR or LF is accepted too).
QList<QList<Field>> parseCsv(const QString &text)
{
    QList<QList<Field>> rows;
    QList<Field> row;
    Field field;
    bool inQuotes = false;
    bool fieldStarted = false;
    auto endField = [&] {
        row.append(field);
        field = Field();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // Drops a blank line, which arrives here as one empty unquoted field; a line holding only
        // "" is kept.
        if (!(row.size() == 1 && row.first().text.isEmpty() && !row.first().quoted))
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.text.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.text.append(c);
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            // A quote opens a quoted field only at the field's start; in a"b it is kept as plain
            // text.
            inQuotes = true;
            field.quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field.text.append(c);
            fieldStarted = true;
        }
    }
    if (inQuotes)
        throw AppException(QStringLiteral("区号列表格式错误：引号未闭合"));
    // Ends a last row that has no line break. After a final line break nothing is pending, so no
    // extra row appears.
    if (fieldStarted || !row.isEmpty())
        endRow();
    return rows;
}

} // namespace

QList<CountryVo> CountryCodeUtils::parse(QString text)
{
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\r"));
    const QList<QList<Field>> rows = parseCsv(text);
    QList<CountryVo> list {
        {QStringLiteral("中国"), 86, 0},
        {QStringLiteral("中国香港"), 852, 1},
        {QStringLiteral("中国澳门"), 853, 2},
        {QStringLiteral("中国台湾"), 886, 3},
    };
    for (qsizetype r = 1; r < rows.size(); ++r) { // the first row is the header
        const QList<Field> &row = rows.at(r);
        if (row.size() != 4)
            throw AppException(QStringLiteral("区号列表第%1行应有4列").arg(r + 1));
        const Field &name = row.at(1);
        const Field &code = row.at(2);
        // Quoting serves as the type mark: a non-empty name must be quoted and a number must not
        // be, so 86 passes and "86" is rejected.
        if (!name.quoted && !name.text.isEmpty())
            throw AppException(QStringLiteral("区号列表第%1行的名称不是文字").arg(r + 1));
        // Stays -1 when the code field is blank.
        int number = -1;
        if (!code.text.trimmed().isEmpty()) {
            bool ok = false;
            number = code.text.trimmed().toInt(&ok);
            if (!ok || code.quoted)
                throw AppException(QStringLiteral("区号列表第%1行的区号不是数字").arg(r + 1));
        }
        // The size is read before the append, so positions continue after the fixed entries: the
        // first data row gets 4.
        list.append({name.text.isEmpty() ? QStringLiteral("#") : name.text, number, int(list.size())});
    }
    return list;
}

QCoro::Task<QList<CountryVo>> CountryCodeUtils::load(QString path)
{
    auto job = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("无法读取区号列表"));
        return parse(QString::fromUtf8(file.readAll()));
    };
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<void> CountryCodeUtils::loadCountryData(
    std::function<void(const QList<CountryVo> &)> callback, QString path)
{
    const QList<CountryVo> list = co_await load(std::move(path));
    // Reached only when load() succeeded; otherwise its exception goes to whoever awaits this
    // task.
    callback(list);
}
