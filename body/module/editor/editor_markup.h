#pragma once

#include "span_rule.h"
#include "text_change.h"
#include "text_editing_value.h"
#include "util/novel/writes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The style words of one stored rule.
struct RunStyle
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = -1; // index into EditorMarkup::colorWords(): green, blue, orange, yellow

    static RunStyle fromRule(const QString &rule);
    bool operator==(const RunStyle &) const = default;
};

// One top-level piece of the stored text: plain text, a styled run or an element-link run.
struct SpanItem
{
    enum Kind { Range, Block, Action };

    Kind kind = Range;
    int start = 0; // a run's "«"
    int end = 0; // after a run's "‼"
    QString rule;

    bool isRun() const { return kind != Range; }
    int ruleLength() const { return int(rule.size()); }
    int contentStart() const { return start + ruleLength() + 2; }
    int markPos() const { return end - 1; }
    bool operator==(const SpanItem &) const = default;
};

// The stored inline style markup: "«" rule "»" content "‼".
namespace EditorMarkup {

inline constexpr QChar kOpen = QChar(0x00AB);
inline constexpr QChar kClose = QChar(0x00BB);
inline constexpr QChar kEnd = QChar(0x203C);
inline constexpr QChar kZeroWidth = QChar(0x200B);
inline constexpr QChar kEdgeOpen = QChar(0xE6EA);
inline constexpr QChar kEdgeClose = QChar(0xE6EB);
inline constexpr QChar kLinkIcon = QChar(0xE6EC);

// 绿, 蓝, 橙, 黄 in this order.
const QStringList &colorWords();

// The runs of the text in order, with plain pieces between them.
QList<SpanItem> parseSpans(const QString &text);
// The same for a text that differs by the change from the one the items were parsed from: only the
// stretch around the change is parsed again.
QList<SpanItem> reparseSpans(const QList<SpanItem> &before, const QString &text, const TextChange &change);

// White space as the word count skips it: the one rule of Writes::isWhiteSpace (the separators of
// class Zs, the line breaks and the byte-order mark; U+0085 and the zero-width space count as words).
inline bool isWordSpace(char16_t c)
{
    return Writes::isWhiteSpace(QChar(c));
}

// The text without markup: every "«…»" with at least one character inside and every "‼".
QString cleanContent(QStringView text);
// The same for text stored as UTF-8, appended to `out` in UTF-8: false, and `out` left as it was,
// when the bytes are not UTF-8 throughout.
bool appendCleanContentUtf8(QByteArrayView text, QByteArray &out);

// The number of UTF-16 units left after removing whitespace and markup.
int wordCount(QStringView text);

// Whether a run is active (shows its edge characters) for the selection.
bool isRunActive(const SpanItem &run, const TextSelection &selection, bool focused, bool editable);

// The display text: the stored length, with hidden markup as zero-width characters.
QString displayText(const QString &text, const QList<SpanItem> &spans, const TextSelection &selection,
    bool focused, bool editable);
// The display text of the stretch [from, to).
QString displayText(const QString &text, const QList<SpanItem> &spans, int from, int to,
    const TextSelection &selection, bool focused, bool editable);

// The style of the run that holds the whole (non-collapsed) selection, if any.
std::optional<SpanRule> currentSpan(const QList<SpanItem> &spans, const TextSelection &selection);

// Restyles the selected text with the rule; answers the new text and the caret, or none when the
// selection is collapsed.
std::optional<TextEditingValue> applySelectionSpan(
    const QString &text, const QList<SpanItem> &spans, const TextSelection &selection, const SpanRule &rule);

} // namespace EditorMarkup

// The clean text (no markup) of a stored text.
inline QString editorCleanContent(const QString &text)
{
    return EditorMarkup::cleanContent(text);
}
