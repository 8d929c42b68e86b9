#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// The small text rules every writing screen shares: how words are counted, how word totals and
// money are shown, the title of the next chapter, the contents order and an element's first name.
class Writes
{
public:
    // The number of UTF-16 units left after removing every white space character (as "\s" means in
    // ECMAScript: U+3000 and U+FEFF included, U+0085 not), every style opener "«…»" with at least one
    // character inside and every end mark "‼". Chinese characters, letters, digits and punctuation
    // count one each (a character outside the BMP counts two).
    static int wordCount(QStringView text);

    // What wordCount removes, as a regular expression: "\s|«[^»]+»|‼" with "\s" spelled out as the
    // ECMAScript set, since PCRE2's own "\s" differs from it even with Unicode properties.
    static const QRegularExpression &excludeCharRegex();
    // ECMAScript's "\s" as a PCRE2 character class, and the same test on one UTF-16 unit.
    static const QString &whiteSpaceClass();
    static bool isWhiteSpace(QChar c);

    // 1234567 gives "1,234,567"; 0 or less gives "0".
    static QString humanWords(qint64 words);
    // Above 10000 the count in 万 with one decimal ("12.3万字"), else the count with "字".
    static QString simpleWords(qint64 words);
    // At most two decimals, cut rather than rounded, ".00" dropped: 12 gives "12", 12.5 "12.50",
    // 1.239 "1.23".
    static QString humanMoney(double amount);

    // The title start of the chapter after one titled `title`: 第12章 开端 gives 第13章, 第009章 gives
    // 第010章, 第十二章 gives 第十三章, 12 风起 gives "13 "; none when the title starts with no number.
    static std::optional<QString> chapterTitleOrderly(const QString &title);

    // Sorts contents rows in place into contents order and returns them: rows of one volume by their
    // sort; rows of different volumes by their volume rows' sorts; a row without a volume row first.
    // A row has `volumeId`, `sort` and `parent` (its volume row, or empty, with a `sort`); the list
    // may hold the rows or pointers to them.
    template<typename Row> static QList<Row> &sortChapter(QList<Row> &rows)
    {
        std::stable_sort(rows.begin(), rows.end(),
            [](const Row &a, const Row &b) { return compareChapter(rowOf(a), rowOf(b)) < 0; });
        return rows;
    }

    // The text before the first "，", or the whole text.
    static QString singleName(const QString &names);

private:
    template<typename Row> static const auto &rowOf(const Row &row)
    {
        if constexpr (requires { row.volumeId; })
            return row;
        else
            return *row;
    }

    template<typename Vo> static int compareChapter(const Vo &a, const Vo &b)
    {
        if (a.volumeId == b.volumeId)
            return a.sort < b.sort ? -1 : (b.sort < a.sort ? 1 : 0);
        if (a.parent && b.parent)
            return a.parent->sort < b.parent->sort ? -1 : (b.parent->sort < a.parent->sort ? 1 : 0);
        if (!a.parent)
            return -1;
        if (!b.parent)
            return 1;
        return 0;
    }
};
