/*
 * Feeds word lists to a SensitiveWordFilter and compares the hits with expected results. The
 * table-driven cases load words with put, scan a text with getWordLocations2 and flatten the hits
 * into one string, so a failure shows word, position and order together. The remaining tests use
 * processor, whose callback can end a scan early, and compare a large word list with a plain
 * substring count.
 */
#include "module/write/sensitive/sensitive_word_filter.h"
#include "testkit/case_name.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Hits keep the order in which the filter reported them, joined by single spaces. Two hits in
// "xabcx" become "ab@1-3 abc@1-4", and no hits give an empty string.
QString hits(const SensitiveWordFilter &filter, const QString &text)
{
    QList<WordLocation> found;
    filter.getWordLocations2(text, found);
    QStringList out;
    for (const WordLocation &hit : std::as_const(found))
        out << QStringLiteral("%1@%2-%3").arg(hit.word).arg(hit.start).arg(hit.end);
    return out.join(QLatin1Char(' '));
}

struct ScanCase
{
    const char *name;
    QStringList words;
    QString text;
    QString expected;
};

class SensitiveWordFilterTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(SensitiveWordFilterTest, Hits)
{
    SensitiveWordFilter filter;
    filter.put(GetParam().words);
    EXPECT_EQ(hits(filter, GetParam().text), GetParam().expected);
}

const QString astral = QStringLiteral("𠀋"); // two code units

// Positions count UTF-16 code units and the end is exclusive, so "ab" in "xabcx" is 1-3. Strings
// holding a null character pass an explicit length, since fromUtf16 would otherwise stop at it.
INSTANTIATE_TEST_SUITE_P(Filter, SensitiveWordFilterTest,
    ::testing::Values(ScanCase {"PrefixWordsBothFound", {"ab", "abc"}, "xabcx", "ab@1-3 abc@1-4"},
        ScanCase {"OverlappingWordsBothFound", {"ab", "bc"}, "abc", "ab@0-2 bc@1-3"},
        ScanCase {"EveryOccurrence", {"赌博"}, "赌博又赌博", "赌博@0-2 赌博@3-5"},
        ScanCase {"OneCharacterWordNeverInserted", {"a", "赌"}, "a赌a", ""},
        ScanCase {"OneCharacterText", {"ab"}, "a", ""}, ScanCase {"EmptyText", {"ab"}, "", ""},
        ScanCase {"SurroundingSpaceAndCarriageReturnTrimmed", {"  毒品 \r", "\u3000冰毒\ufeff"}, "毒品与冰毒",
            "毒品@0-2 冰毒@3-5"},
        ScanCase {"InnerSpaceKept", {"a b"}, "a b ab", "a b@0-3"},
        ScanCase {"TrimmedToOneCharacterIsLeftOut", {" a "}, "a", ""},
        ScanCase {"SameWordTwiceFoundOnce", {"ab", "ab"}, "ab", "ab@0-2"},
        ScanCase {"AstralCharacterIsTwoUnits", {astral}, QStringLiteral("甲") + astral, astral + "@1-3"},
        ScanCase {"DeadEndStopsTheWalk", {"abcd"}, "abcabcd", "abcd@3-7"},
        ScanCase {"BranchesAfterTheFirstChild", {"abc", "abd", "abe", "ax"}, "abeabdaxabc",
            "abe@0-3 abd@3-6 ax@6-8 abc@8-11"},
        ScanCase {"NullCharacterIsACharacterLikeAnyOther", {QString::fromUtf16(u"a\0b", 3), "ab"},
            QString::fromUtf16(u"a\0bab\0", 6), QString::fromUtf16(u"a\0b@0-3 ab@3-5", 14)}),
    testkit::CaseName());

TEST(SensitiveWordFilterStop, ACallbackStopsTheScan)
{
    SensitiveWordFilter filter;
    filter.put(QStringList {"ab", "bc"});
    QStringList seen;
    // Returning true ends the scan: "ab" at 0 answers false, "bc" at 1 answers true, and the
    // second "ab" at 3 is not reported.
    EXPECT_TRUE(filter.processor(QStringLiteral("abcab"), [&](const QString &word, int start, int) {
        seen << QStringLiteral("%1@%2").arg(word).arg(start);
        return start == 1;
    }));
    EXPECT_EQ(seen, (QStringList {"ab@0", "bc@1"}));
    EXPECT_FALSE(filter.processor(QStringLiteral("xyz"), [](const QString &, int, int) { return true; }));
}

TEST(SensitiveWordFilterStop, ManyWordsAgreeWithAPlainSearch)
{
    // Enough words to grow the child table several times.
    QStringList words;
    // 7919 shares no factor with 100000, so all 5000 numbers differ and no word is counted twice
    // below.
    for (int i = 0; i < 5000; ++i)
        words << QStringLiteral("词%1号").arg(i * 7919 % 100000);
    SensitiveWordFilter filter;
    filter.put(words);
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("前文词%1号后文").arg(i * 37);
    QList<WordLocation> found;
    filter.getWordLocations2(text, found);
    int expected = 0;
    for (const QString &word : std::as_const(words))
        expected += int(text.count(word));
    EXPECT_EQ(found.size(), expected);
    for (const WordLocation &hit : std::as_const(found))
        EXPECT_EQ(text.mid(hit.start, hit.end - hit.start), hit.word);
}

} // namespace
