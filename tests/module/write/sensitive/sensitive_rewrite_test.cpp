/*
 * Checks how sensitive words are disguised, first for a single word, then across a text with
 * markup, where only the plain parts may change. Markup here is a rule between « and » that opens
 * a run, and ‼ that closes it. The last test covers the mapping from positions in the text without
 * markup to the stored text, which is needed because the two differ in length.
 */
#include "module/write/sensitive/sensitive_rewrite.h"

#include <gtest/gtest.h>

namespace {

TEST(SensitiveRewriteTest, DisguisedForms)
{
    struct Case
    {
        const char *name;
        QString word;
        int mode;
        QString form;
    };
    // Characters are counted as whole code points: 𠮷 takes two UTF-16 units, yet 𠮷野 gives two
    // stars, not three, and the hyphen never splits the pair. Pinyin syllables are joined by
    // spaces, with each Latin letter standing as its own part.
    const QList<Case> cases {
        {"hyphens", QStringLiteral("香蕉"), SensitiveRewrite::hyphens, QStringLiteral("香-蕉")},
        {"first character as pinyin", QStringLiteral("香蕉"), SensitiveRewrite::firstPinyin,
            QStringLiteral("xiang蕉")},
        {"all pinyin", QStringLiteral("香蕉"), SensitiveRewrite::allPinyin, QStringLiteral("xiang jiao")},
        {"stars", QStringLiteral("香蕉"), SensitiveRewrite::stars, QStringLiteral("**")},
        {"highlight only keeps the word", QStringLiteral("香蕉"), SensitiveRewrite::highlightOnly,
            QStringLiteral("香蕉")},
        {"traditional read as simplified", QStringLiteral("賭場"), SensitiveRewrite::allPinyin,
            QStringLiteral("du chang")},
        {"latin letters stay", QStringLiteral("ab毒品"), SensitiveRewrite::allPinyin,
            QStringLiteral("a b du pin")},
        {"first latin letter stays", QStringLiteral("QQ号"), SensitiveRewrite::firstPinyin,
            QStringLiteral("QQ号")},
        {"a character outside the BMP is one", QStringLiteral("𠮷野"), SensitiveRewrite::stars,
            QStringLiteral("**")},
        {"hyphens keep a surrogate pair whole", QStringLiteral("𠮷野"), SensitiveRewrite::hyphens,
            QStringLiteral("𠮷-野")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString word = c.word; // heap copy
        EXPECT_EQ(SensitiveRewrite::disguise(word, c.mode), c.form);
    }
}

TEST(SensitiveRewriteTest, RewritesPlainTextAndKeepsTheMarkup)
{
    const QString bold = QStringLiteral("«粗»");
    const QString end = QStringLiteral("‼");
    struct Case
    {
        const char *name;
        QString source;
        QStringList words;
        int mode;
        QString result;
    };
    // A word matches only within one plain stretch, so markup between 香 and 蕉 prevents a hit and
    // names inside a rule stay untouched. The words apply in list order to the text as it then
    // stands: "ab" turns abc into a-bc, after which "bc" gives a-b-c. A repeated word finds
    // nothing left to change.
    const QList<Case> cases {
        {"every occurrence", QStringLiteral("香蕉和香蕉"), {QStringLiteral("香蕉")},
            SensitiveRewrite::hyphens, QStringLiteral("香-蕉和香-蕉")},
        {"inside a bold run", QStringLiteral("吃") + bold + QStringLiteral("香蕉") + end,
            {QStringLiteral("香蕉")}, SensitiveRewrite::stars,
            QStringLiteral("吃") + bold + QStringLiteral("**") + end},
        {"an occurrence split by markup is no match",
            QStringLiteral("香") + bold + QStringLiteral("蕉") + end, {QStringLiteral("香蕉")},
            SensitiveRewrite::stars, QStringLiteral("香") + bold + QStringLiteral("蕉") + end},
        {"a word in the rule is not rewritten", QStringLiteral("«粗 绿»粗绿‼"), {QStringLiteral("粗 绿")},
            SensitiveRewrite::stars, QStringLiteral("«粗 绿»粗绿‼")},
        {"repeated hits rewrite once", QStringLiteral("毒品毒品"),
            {QStringLiteral("毒品"), QStringLiteral("毒品")}, SensitiveRewrite::firstPinyin,
            QStringLiteral("du品du品")},
        {"overlapping words in order", QStringLiteral("abc"), {QStringLiteral("ab"), QStringLiteral("bc")},
            SensitiveRewrite::hyphens, QStringLiteral("a-b-c")},
        {"letter case is kept apart", QStringLiteral("QQ qq"), {QStringLiteral("QQ")},
            SensitiveRewrite::stars, QStringLiteral("** qq")},
        {"highlight only changes nothing", QStringLiteral("香蕉"), {QStringLiteral("香蕉")},
            SensitiveRewrite::highlightOnly, QStringLiteral("香蕉")},
        {"empty text", QString(), {QStringLiteral("香蕉")}, SensitiveRewrite::stars, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SensitiveRewrite::rewrite(c.source, c.words, c.mode), c.result);
    }
}

TEST(SensitiveRewriteTest, CleanIndicesMapIntoTheStoredText)
{
    // Clean text: 吃香蕉了 (0..3); stored: 吃«粗»香蕉‼了.
    const QString source = QStringLiteral("吃«粗»香蕉‼了");
    // Stored positions are 吃 0, «粗» 1 to 3, 香 4, 蕉 5, ‼ 6 and 了 7. An index right after markup
    // maps behind it, so 1 gives 4 and 3 gives 7. The end index 4 is valid too and maps to the
    // stored length, 8.
    const QList<std::pair<int, int>> map {{0, 0}, {1, 4}, {2, 5}, {3, 7}, {4, 8}};
    for (const auto &[clean, stored] : map) {
        SCOPED_TRACE(clean);
        EXPECT_EQ(SensitiveRewrite::sourceIndex(source, clean), stored);
    }
}

} // namespace
