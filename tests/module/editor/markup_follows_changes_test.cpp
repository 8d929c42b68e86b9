/*
 * Checks that runs and word counts updated change by change agree with a reading of the whole
 * text. Random edits of markup-heavy texts go through the parsing and counting functions directly,
 * then through the field state, and each step builds on the result of the last, so an error
 * carries forward. TextChange links the old text to the new: it holds where they part and where
 * the changed stretch ends in each. The last tests tie the editor's white-space rule to the one in
 * Writes.
 */
#include "module/editor/editor_editable_text_state.h"
#include "module/editor/editor_markup.h"
#include "module/editor/text_change.h"
#include "module/editor/word_counter.h"
#include "printers.h"
#include "util/novel/writes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of the argument, so it must stand beside SpanItem
// and not in the unnamed namespace below.
inline void PrintTo(const SpanItem &item, std::ostream *os)
{
    *os << "{" << int(item.kind) << " " << item.start << "-" << item.end << " " << item.rule.toStdString()
        << "}";
}

namespace {

// Texts made mostly of markup characters, so that runs open, close and break at random.
QString randomText(QRandomGenerator &rng, int length)
{
    static const QString alphabet = QStringLiteral("«»‼粗角a 　\n甲😀");
    QString out;
    // The alphabet is indexed by UTF-16 unit, and the emoji takes two. Drawing its first half adds
    // the full pair; drawing the second adds nothing and the loop goes on. So no pair is split,
    // and the text can be one unit longer than asked.
    while (out.size() < length) {
        const QChar c = alphabet[int(rng.bounded(alphabet.size()))];
        if (c.isHighSurrogate())
            out += QStringLiteral("😀");
        else if (!c.isLowSurrogate())
            out += c;
    }
    return out;
}

struct Edit
{
    int at = 0;
    int removed = 0;
    QString inserted;
    QString applied(const QString &text) const { return QString(text).replace(at, removed, inserted); }
};

Edit randomEdit(QRandomGenerator &rng, const QString &text)
{
    Edit edit;
    // Positions are UTF-16 units, so an edit may cut a surrogate pair. bounded excludes its limit,
    // hence the + 1, which lets at equal the size and insert at the end. About one edit in three
    // inserts nothing; if it removes nothing either, the text stays the same.
    edit.at = int(rng.bounded(text.size() + 1));
    edit.removed = int(rng.bounded(std::min<qsizetype>(6, text.size() - edit.at) + 1));
    edit.inserted = rng.bounded(3) == 0 ? QString() : randomText(rng, int(rng.bounded(1, 5)));
    return edit;
}

// The runs and the word count kept up to date change by change equal those read from the whole text,
// over many random edits of random texts.
TEST(MarkupFollowsChanges, RunsAndWordCountMatchAFullReading)
{
    QRandomGenerator rng(20260301);
    for (int round = 0; round < 300; ++round) {
        QString text = randomText(rng, int(rng.bounded(0, 40)));
        QList<SpanItem> spans = EditorMarkup::parseSpans(text);
        WordCounter counter;
        counter.reset(text);
        for (int step = 0; step < 30; ++step) {
            const QString next = randomEdit(rng, text).applied(text);
            const TextChange change = TextChange::between(text, next);
            // Starts from the runs of the previous step, not from a fresh parse.
            spans = EditorMarkup::reparseSpans(spans, next, change);
            ASSERT_EQ(spans, EditorMarkup::parseSpans(next))
                << "from " << text.toStdString() << " to " << next.toStdString();
            // countAfter is asked while the counter still stands at the old text; apply moves it
            // on to next only after the check. The following step relies on that order.
            const int count = counter.countAfter(text, next, change);
            ASSERT_EQ(count, EditorMarkup::wordCount(next))
                << "from " << text.toStdString() << " to " << next.toStdString();
            counter.apply(next, change, count);
            text = next;
        }
    }
}

// The same through the field state, whichever way a value comes in, and whether its text was made by
// the state (which then knows the change without comparing) or elsewhere.
TEST(MarkupFollowsChanges, TheFieldStateKeepsRunsAndWordCount)
{
    QRandomGenerator rng(7);
    EditorEditableTextState state;
    state.setFocused(true);
    QString text = randomText(rng, 30);
    state.setValueDirect(TextEditingValue(text, TextSelection::collapsed(0)));
    for (int step = 0; step < 3000; ++step) {
        const Edit edit = randomEdit(rng, state.value().text);
        const QString next = rng.bounded(2)
            ? state.replacedText(edit.at, edit.at + edit.removed, edit.inserted)
            : edit.applied(state.value().text);
        const TextEditingValue value(next, TextSelection::collapsed(int(rng.bounded(next.size() + 1))));
        ASSERT_EQ(state.wordCountOf(next), EditorMarkup::wordCount(next)) << next.toStdString();
        switch (rng.bounded(4)) {
        case 0:
            state.setValueDirect(value);
            break;
        case 1:
            state.updateEditingValue(value);
            break;
        case 2:
            state.setTextEditingValue(value);
            break;
        default:
            // Only the selection changes here: the edit in next is discarded, and runs and count
            // must stay right without it.
            state.userUpdateTextEditingValue(
                state.value().withSelection(value.selection), SelectionCause::tap);
            break;
        }
        // Read back from the state, because next is not always what it now holds.
        const QString now = state.value().text;
        ASSERT_EQ(state.spans(), EditorMarkup::parseSpans(now)) << now.toStdString();
        ASSERT_EQ(state.wordCount(), EditorMarkup::wordCount(now)) << now.toStdString();
        ASSERT_EQ(state.displayText(),
            EditorMarkup::displayText(
                now, EditorMarkup::parseSpans(now), state.value().selection, true, true));
    }
}

TEST(MarkupFollowsChanges, TextChangeIsTheStretchThatDiffers)
{
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        TextChange change;
    };
    const QString longA = QString(300, QLatin1Char('a'));
    // The numbers are the start, the end in the old text and the end in the new. Deleting the "b"
    // of "abc" gives {1, 2, 1}: [1, 2) became the empty [1, 1). Equal texts part only at their
    // end, hence {3, 3, 3}.
    const QList<Case> cases {
        {"an insertion", QStringLiteral("abc"), QStringLiteral("abXc"), {2, 2, 3}},
        {"a deletion", QStringLiteral("abc"), QStringLiteral("ac"), {1, 2, 1}},
        {"no change", QStringLiteral("abc"), QStringLiteral("abc"), {3, 3, 3}},
        {"a replacement far into a long text", longA + QStringLiteral("x") + longA,
            longA + QStringLiteral("yz") + longA, {300, 301, 302}},
        {"everything", QStringLiteral("abc"), QStringLiteral("xyz"), {0, 3, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextChange::between(c.before, c.after), c.change) << c.name;
}

// A change describes two texts when they are alike outside it; it need not be the smallest one.
TEST(MarkupFollowsChanges, AChangeDescribesTextsAlikeOutsideIt)
{
    struct Case
    {
        const char *name;
        TextChange change;
        bool describes;
    };
    // "abc" became "abbc".
    const QList<Case> cases {
        {"the smallest change", {2, 2, 3}, true},
        {"a larger one", {1, 1, 2}, true},
        {"the whole text", {0, 3, 4}, true},
        {"one that leaves out a difference", {0, 1, 1}, false},
        {"one whose lengths do not add up", {1, 2, 2}, false},
        {"one past the end", {2, 4, 5}, false},
    };
    // The added "b" can be read as inserted at 2 or at 1, since its neighbour is the same letter,
    // so both descriptions hold. {1, 2, 2} replaces one character by one, which keeps the length
    // at 3, while "abbc" has 4.
    for (const Case &c : cases)
        EXPECT_EQ(c.change.describes(u"abc", u"abbc"), c.describes) << c.name;
}

TEST(MarkupFollowsChanges, WordSpaceIsTheWordCountRuleOfEveryScreen)
{
    // c has 16 bits: with <= 0xFFFF it would wrap to 0 and the loop would never end.
    for (char16_t c = 0; c < 0xFFFF; ++c)
        ASSERT_EQ(EditorMarkup::isWordSpace(c), Writes::isWhiteSpace(QChar(c))) << int(c);
}

// The characters where Qt's idea of a space and the word count's rule part: the editor, the
// footer and the stored word counts must all count them alike.
TEST(MarkupFollowsChanges, CharactersOnTheEdgeOfWhiteSpaceCountAlikeEverywhere)
{
    struct Case
    {
        const char *name;
        char16_t c;
        // 3 when c counts as a word between the two characters, 2 when it is skipped.
        int words; // of "字" + c + "字"
    } cases[] = {
        {"next line U+0085 is a control, not a separator: a word", 0x0085, 3},
        {"zero-width space U+200B is not white space: a word", 0x200B, 3},
        {"Mongolian vowel separator U+180E is no longer a separator: a word", 0x180E, 3},
        {"byte-order mark U+FEFF is skipped", 0xFEFF, 2},
        {"ideographic space U+3000 is skipped", 0x3000, 2},
        {"narrow no-break space U+202F is skipped", 0x202F, 2},
        {"line separator U+2028 is skipped", 0x2028, 2},
        {"vertical tab is skipped", 0x000B, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("字") + QChar(c.c) + QStringLiteral("字");
        EXPECT_EQ(Writes::wordCount(text), c.words);
        EXPECT_EQ(EditorMarkup::wordCount(text), c.words);
        // Typed into a counted text, the running count agrees.
        WordCounter counter;
        counter.reset(QStringLiteral("字字"));
        // An insertion at 1: it replaces nothing of the old text, and [1, 2) of the new one is c.
        const TextChange change {1, 1, 2};
        EXPECT_EQ(counter.countAfter(QStringLiteral("字字"), text, change), c.words);
    }
}

} // namespace
