#pragma once

#include <QString>
#include <QStringList>

// The disguised forms the sensitive-word dialog writes in place of found words, and the rewrite of
// a stored text (with its inline style markup) that puts them in. Stateless; safe on any thread.
class SensitiveRewrite
{
public:
    enum Mode { hyphens = 0, firstPinyin = 1, allPinyin = 2, stars = 3, highlightOnly = 4 };

    // The lower-case pinyin without tone marks of a Chinese character (a traditional one is read as
    // its simplified form); any other character unchanged.
    static QString pinyin(char32_t character);
    // 香蕉: 0 香-蕉, 1 xiang蕉, 2 xiang jiao, 3 **; 4 and unknown modes leave the word alone.
    // Characters outside the Basic Multilingual Plane count as one.
    static QString disguise(const QString &word, int mode);
    // Every occurrence of each word (in the order given) in the stored text replaced by its disguise.
    // The markup stays where it is: an occurrence that markup interrupts is no match, and the markup
    // itself is never rewritten.
    static QString rewrite(const QString &source, const QStringList &words, int mode);
    // The index in the stored text of the character at `cleanIndex` of its text without markup
    // (the length of the stored text past the end).
    static int sourceIndex(const QString &source, int cleanIndex);
};
