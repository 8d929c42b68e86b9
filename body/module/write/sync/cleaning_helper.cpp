/*
 * Replaces each element link by the name inside it and, when asked, moves a caret to the matching
 * place. It copies the text piece by piece between matches and counts the characters dropped so
 * far.
 */
#include "module/write/sync/cleaning_helper.h"

#include <QRegularExpression>

namespace {

// The name needs at least one character, so an empty link stays as it is.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("«角»([^‼]+)‼"));
    return pattern;
}

// Three characters before the name and one after it.
constexpr int markerLength = 4;

} // namespace

QString CleaningHelper::cleaningEContent(const QString &text)
{
    const auto result = cleaningEContentCursor(text, -1);
    return result ? result->text : text;
}

std::optional<CleaningHelper::Result> CleaningHelper::cleaningEContentCursor(const QString &text, int cursor)
{
    if (text.isEmpty())
        return std::nullopt;
    auto it = linkPattern().globalMatch(text);
    if (!it.hasNext())
        return std::nullopt;
    Result result;
    result.text.reserve(text.size());
    qsizetype copied = 0;
    qsizetype removed = 0;
    int mapped = cursor;
    bool placed = cursor < 0;
    while (it.hasNext()) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        const QString name = match.captured(1);
        result.text += QStringView(text).mid(copied, start - copied);
        result.text += name;
        copied = end;
        // In "ab«角»Tom‼cd" the link spans 2 to 9. Caret 2 stays 2, caret 7 inside the link goes
        // behind the name to 5, and caret 10 passes it and becomes 10 - 4 = 6.
        if (!placed) {
            if (start >= cursor) {
                mapped = int(cursor - removed);
                placed = true;
            } else if (cursor <= end) {
                mapped = int(start - removed + name.size());
                placed = true;
            }
        }
        removed += markerLength;
    }
    result.text += QStringView(text).mid(copied);
    if (!placed)
        mapped = int(cursor - removed);
    result.cursor = cursor < 0 ? -1 : mapped;
    return result;
}
