/*
 * Computes all counts in one call from the text and a copy without spaces, choosing for each count
 * the form that suits it.
 */
#include "model/contents/write_words_info_model.h"

#include <QRegularExpression>

WordCount WriteWordsInfoModel::computeWordCount(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\x{3000}\\t]"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    static const QRegularExpression paragraph(QStringLiteral("\\n[^\\n\\r\\x{2028}\\x{2029}]+"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{4E00}-\\x{9FA5}]+"));
    static const QRegularExpression english(QStringLiteral("[a-zA-Z]+"));

    WordCount count;
    QString stripped = text;
    stripped.remove(spaces);
    count.words = QString(stripped).remove(whiteSpace).size();
    count.characters = text.size();
    // The added line break lets the first line match too: "a\n\nb" becomes "\na\n\nb" and gives 2,
    // the empty line matching nothing.
    const QString lines = QLatin1Char('\n') + stripped;
    for (auto it = paragraph.globalMatch(lines); it.hasNext();) {
        it.next();
        ++count.paragraphs;
    }
    for (auto it = chinese.globalMatch(stripped); it.hasNext();)
        count.chineseCharacters += it.next().capturedLength();
    // Uses the original text, since without spaces "two words" would be one run.
    for (auto it = english.globalMatch(text); it.hasNext();) {
        it.next();
        ++count.englishWords;
    }
    return count;
}
