/*
 * Decides what to insert when punctuation is typed: a single character is looked up as an opening
 * mark, two characters are matched against pairs committed whole. A none result means no rule
 * applies.
 */
#include "increase_text.h"

#include <QHash>
#include <QStringList>

namespace {

struct PairRow
{
    QChar closing;
    QString pair;
};

// Keyed by the typed character. The curly closing quotes are keys too, so typing either half of
// such a pair gives the whole pair, opening quote first.
const QHash<QChar, PairRow> &pairTable()
{
    static const QHash<QChar, PairRow> table {
        {QChar(0x201C), {QChar(0x201D), QStringLiteral("“”")}},
        {QChar(0x201D), {QChar(0x201D), QStringLiteral("“”")}},
        {QChar('"'), {QChar('"'), QStringLiteral("\"\"")}},
        {QChar(0x2018), {QChar(0x2019), QStringLiteral("‘’")}},
        {QChar(0x2019), {QChar(0x2019), QStringLiteral("‘’")}},
        {QChar('\''), {QChar('\''), QStringLiteral("''")}},
        {QChar(0xFF08), {QChar(0xFF09), QStringLiteral("（）")}},
        {QChar('('), {QChar(')'), QStringLiteral("()")}},
        {QChar(0x300A), {QChar(0x300B), QStringLiteral("《》")}},
        {QChar('<'), {QChar('>'), QStringLiteral("<>")}},
        {QChar(0x300E), {QChar(0x300F), QStringLiteral("『』")}},
        {QChar('{'), {QChar('}'), QStringLiteral("{}")}},
        {QChar(0x3010), {QChar(0x3011), QStringLiteral("【】")}},
        {QChar('['), {QChar(']'), QStringLiteral("[]")}},
        {QChar(0x300C), {QChar(0x300D), QStringLiteral("「」")}},
    };
    return table;
}

const QStringList &committedPairs()
{
    static const QStringList pairs {QStringLiteral("“”"), QStringLiteral("””"), QStringLiteral("‘’"),
        QStringLiteral("’’"), QStringLiteral("''"), QStringLiteral("（）"), QStringLiteral("()"),
        QStringLiteral("《》"), QStringLiteral("<>"), QStringLiteral("『』"), QStringLiteral("{}"),
        QStringLiteral("【】"), QStringLiteral("[]"), QStringLiteral("「」"), QStringLiteral("\"\"")};
    return pairs;
}

} // namespace

std::optional<IncreaseText> punctuationCompletion(
    const QString &typed, std::optional<QChar> next, bool smartInput, bool completion)
{
    const std::optional<int> pairLength = smartInput ? std::optional<int>(2) : std::nullopt;
    if (typed.size() == 1) {
        const QChar c = typed[0];
        // Comes before the completion check, so the colon rule depends on smart input alone.
        // Offset 2 puts the caret between the quotes.
        if (smartInput && c == QChar(0xFF1A))
            return IncreaseText {QStringLiteral("：“”"), 2, 3};
        if (!completion)
            return std::nullopt;
        const auto it = pairTable().constFind(c);
        if (it == pairTable().constEnd())
            return std::nullopt;
        // With the closing mark already next, just the typed mark goes in: "(" before ")" stays
        // "(" with the caret at 1, and a pair length of 2 still spans both marks.
        const QString text = (next && *next == it->closing) ? typed : it->pair;
        return IncreaseText {text, 1, pairLength};
    }
    // The text is returned as typed, with the caret behind both marks, whatever the completion
    // flag says.
    if (typed.size() == 2 && committedPairs().contains(typed))
        return IncreaseText {typed, 2, pairLength};
    return std::nullopt;
}
