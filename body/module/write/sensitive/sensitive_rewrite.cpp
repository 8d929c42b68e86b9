/*
 * Replaces listed words in a marked-up text by a disguised form, and maps positions in the bare
 * text back to the marked-up one. Both jobs first cut the text into plain and markup pieces, so
 * only plain pieces are searched or counted. Disguises are built per code point, with ICU
 * supplying the pinyin, and a character that cannot be converted stands for itself.
 */
#include "module/write/sensitive/sensitive_rewrite.h"

#include "module/editor/editor_markup.h"

#include <QList>

#include <memory>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace {

// One piece of the stored text: plain text or markup ("«rule»" with a rule inside, or "‼").
struct Piece
{
    qsizetype start;
    qsizetype end;
    bool markup;
};

// The pieces come in text order and cover the text without gaps, so joining them gives the source
// back.
QList<Piece> pieces(const QString &text)
{
    QList<Piece> out;
    qsizetype plainFrom = 0;
    const auto flush = [&](qsizetype to) {
        if (to > plainFrom)
            out.append({plainFrom, to, false});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype tokenEnd = -1;
        if (text.at(i) == EditorMarkup::kEnd) {
            tokenEnd = i + 1;
        } else if (text.at(i) == EditorMarkup::kOpen) {
            const qsizetype close = text.indexOf(EditorMarkup::kClose, i + 1);
            // An opening sign with no closing one (-1), or with nothing between the two, fails
            // this test and stays plain text.
            if (close > i + 1)
                tokenEnd = close + 1;
        }
        if (tokenEnd < 0)
            continue;
        flush(i);
        out.append({i, tokenEnd, true});
        // The loop's own increment then lands on the first character after the token.
        i = tokenEnd - 1;
        plainFrom = tokenEnd;
    }
    flush(text.size());
    return out;
}

// One transliterator per thread: ICU's are not shared between threads.
icu::Transliterator *toPinyin()
{
    // A failed creation is kept as null, so it is tried once per thread and pinyin falls back to
    // the character each time.
    thread_local std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Hant-Hans; Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

QList<char32_t> characters(const QString &word)
{
    QList<char32_t> out;
    for (const char32_t c : word.toUcs4())
        out.append(c);
    return out;
}

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString SensitiveRewrite::pinyin(char32_t character)
{
    UErrorCode status = U_ZERO_ERROR;
    // Only Han characters go through ICU; otherwise its rules would also lower the case of Latin
    // letters or strip their accents.
    if (uscript_getScript(UChar32(character), &status) != USCRIPT_HAN || U_FAILURE(status))
        return text(character);
    icu::Transliterator *transliterator = toPinyin();
    if (!transliterator)
        return text(character);
    icu::UnicodeString value {UChar32(character)};
    transliterator->transliterate(value);
    QString out = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.getBuffer()), value.length());
    out.remove(QLatin1Char(' '));
    // Characters the table does not know come back unchanged.
    return out.isEmpty() ? text(character) : out;
}

QString SensitiveRewrite::disguise(const QString &word, int mode)
{
    const QList<char32_t> chars = characters(word);
    if (chars.isEmpty())
        return word;
    QStringList parts;
    switch (mode) {
    case hyphens:
        for (const char32_t c : chars)
            parts << text(c);
        return parts.join(QLatin1Char('-'));
    case firstPinyin:
        // The first character may take two UTF-16 units, so the rest starts after its real size,
        // not at 1.
        return pinyin(chars.first()) + word.mid(text(chars.first()).size());
    case allPinyin:
        for (const char32_t c : chars)
            parts << pinyin(c);
        return parts.join(QLatin1Char(' '));
    case stars:
        return QString(chars.size(), QLatin1Char('*'));
    default:
        return word;
    }
}

QString SensitiveRewrite::rewrite(const QString &source, const QStringList &words, int mode)
{
    // The highlight-only mode lies above the range and returns the text untouched.
    if (mode < hyphens || mode > stars)
        return source;
    QStringList distinct;
    QList<QString> forms;
    for (const QString &word : words) {
        if (word.isEmpty() || distinct.contains(word))
            continue;
        distinct << word;
        forms << disguise(word, mode);
    }
    QString out;
    out.reserve(source.size() + source.size() / 4);
    for (const Piece &piece : pieces(source)) {
        QString part = source.mid(piece.start, piece.end - piece.start);
        if (!piece.markup) {
            // Each word searches what the earlier ones left behind, so order matters. With hyphens
            // and the words "ab", "abc", the text "abc" becomes "a-bc", and "abc" is no longer
            // found.
            for (qsizetype i = 0; i < distinct.size(); ++i)
                part.replace(distinct.at(i), forms.at(i));
        }
        out += part;
    }
    return out;
}

int SensitiveRewrite::sourceIndex(const QString &source, int cleanIndex)
{
    qsizetype clean = 0;
    for (const Piece &piece : pieces(source)) {
        if (piece.markup)
            continue;
        const qsizetype length = piece.end - piece.start;
        // In "ab«r»c", index 2 is not below 2, the length of "ab", so the count moves on and gives
        // 5, the "c" behind the markup. A position at such a border thus falls after the markup,
        // not before it.
        if (cleanIndex < clean + length)
            return int(piece.start + (cleanIndex - clean));
        clean += length;
    }
    return int(source.size());
}
