/*
 * Holds the name matcher to the results of QRegularExpression. An expression built by patternOf is
 * taken apart into plain names and matched by the automaton; one of another form is matched as a
 * regular expression. Fixed cases compare against written results and against the expression, and
 * random rounds against the expression alone. Positions and lengths count UTF-16 units throughout.
 */
#include "module/write/element/element_name_matcher.h"
#include "module/write/element/work/creation_supervisor.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Match = ElementNameMatcher::Match;

// What the book's expression finds with a regular expression's global match.
QList<Match> expressionMatches(const QString &pattern, const QString &text)
{
    // A global match resumes after the end of the previous one, so the results never overlap. The
    // matcher has to skip in the same way.
    QList<Match> found;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

// Writes each match as start+length:text, for example 5+2:林风, so that a failed comparison can be
// read without counting characters.
QString shown(const QString &text, const QList<Match> &matches)
{
    QStringList parts;
    for (const Match &match : matches)
        parts << QStringLiteral("%1+%2:%3")
                     .arg(match.start)
                     .arg(match.length)
                     .arg(text.mid(match.start, match.length));
    return parts.join(QLatin1Char(' '));
}

// The order of the names matters, because the first alternative that fits at a position wins, even
// when a later one is longer.
struct MatcherCase
{
    const char *name;
    QStringList names; // in the expression's order
    QString text;
    QString expected;
};

// Two characters outside the basic plane, thus four UTF-16 units. It has to stand before the
// table, which uses it while being initialised.
const QString farName = QString::fromUcs4(U"𠀀𠀁");

// In abcdxabcde the name abcde fails at the x, so the match falls back to abc at 0+3, and the full
// name is found at 5+5. In «‼角«角 the first link has nothing between its marks and the second is
// never closed, which leaves the two names at 2 and 4. The link over two lines is 8 units long:
// two marks, 一, the line break and the four units of the surrogate pairs.
const MatcherCase matcherCases[] = {
    {"LongestNameWinsWhereTwoStart", {"林风儿", "林风", "风"}, "见林风儿与林风和风",
        "1+3:林风儿 5+2:林风 8+1:风"},
    {"NameInsideAnotherIsNotFoundAgain", {"白马寺", "马"}, "白马寺里一匹马", "0+3:白马寺 6+1:马"},
    {"OverlappingNamesTakeTheLeftmost", {"甲乙", "乙丙"}, "甲乙丙乙丙", "0+2:甲乙 3+2:乙丙"},
    {"LaterLongerNameStartingEarlierWins", {"abcd", "bc"}, "xabcdxbc", "1+4:abcd 6+2:bc"},
    {"ExpressionOrderNotLengthDecides", {"ab", "abc"}, "abc", "0+2:ab"},
    {"ShorterPrefixWhileLongerFails", {"abcde", "abc"}, "abcdxabcde", "0+3:abc 5+5:abcde"},
    {"LinkComesFirstAtItsStart", {"«角", "角"}, "«角»林‼角", "0+5:«角»林‼ 5+1:角"},
    {"LinkLosesToANameStartingEarlier", {"甲«"}, "甲«乙‼", "0+2:甲«"},
    {"LinkNeedsSomethingBeforeItsEnd", {"角"}, "«‼角«角", "2+1:角 4+1:角"},
    {"LinkEndsAtTheFirstClose", {"x"}, "«a‼b‼x", "0+3:«a‼ 5+1:x"},
    {"UnclosedLinkIsNoLink", {"角"}, "«角色", "1+1:角"},
    {"LinkSpansLinesAndSurrogates", {"山"}, QString("«一\n") + farName + "‼山", "0+8:«一\n𠀀𠀁‼ 8+1:山"},
    {"SurrogatePairNames", {farName, QString::fromUcs4(U"𠀀")}, QString::fromUcs4(U"a𠀀𠀁b𠀀"),
        "1+4:𠀀𠀁 6+2:𠀀"},
    {"MetacharactersAreLiteral", {"a.b", "(x)", "y|z"}, "axb a.b (x) y|z y", "4+3:a.b 8+3:(x) 12+3:y|z"},
    {"CaseMatters", {"Lin"}, "lin LIN Lin", "8+3:Lin"},
    {"NoNamesOnlyLinks", {}, "«甲‼乙«丙‼", "0+3:«甲‼ 4+3:«丙‼"},
    {"RepeatedNamesBackToBack", {"哈哈"}, "哈哈哈哈哈", "0+2:哈哈 2+2:哈哈"},
};

class ElementNameMatcherCases : public testing::TestWithParam<MatcherCase>
{
};

TEST_P(ElementNameMatcherCases, FindsWhatTheExpressionFinds)
{
    const MatcherCase &c = GetParam();
    const QString pattern = CreationSupervisor::patternOf(c.names);
    // Without this check the case could pass through the regular expression fallback and say
    // nothing about the automaton.
    ASSERT_TRUE(ElementNameMatcher::namesOf(pattern).has_value()) << "matched by the automaton";
    const QString text = c.text; // a heap copy, not the literal
    const QList<Match> found = ElementNameMatcher(pattern).matches(text);
    // The written result comes first, then the comparison with the expression. The second shows
    // that the table itself describes what the expression does.
    EXPECT_EQ(shown(text, found), c.expected);
    EXPECT_EQ(shown(text, found), shown(text, expressionMatches(pattern, text)));
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ElementNameMatcherCases, testing::ValuesIn(matcherCases),
    [](const testing::TestParamInfo<MatcherCase> &info) { return std::string(info.param.name); });

// Names and texts drawn from a few characters, so that names nest, overlap and share prefixes and
// suffixes far more often than in prose.
TEST(ElementNameMatcherTest, AgreesWithTheExpressionOnRandomNamesAndTexts)
{
    const QStringList alphabet {"甲", "乙", "丙", "«", "‼", QString::fromUcs4(U"𠀀")};
    // The fixed seed repeats the same rounds on every run, so a reported failure can be
    // reproduced.
    QRandomGenerator random(47);
    // The length counts draws, not units: 𠀀 adds two units, so a name of four draws may be up to
    // eight units long. The link marks are in the alphabet too, so names can contain parts of
    // links or whole ones.
    const auto draw = [&](int length) {
        QString out;
        for (int i = 0; i < length; ++i)
            out += alphabet[qsizetype(random.bounded(int(alphabet.size())))];
        return out;
    };
    for (int round = 0; round < 400; ++round) {
        QStringList names;
        // The upper bound is exclusive, which gives one to six names.
        const int count = 1 + int(random.bounded(6));
        // Repeated draws are thrown away, so the loop runs until there are enough different names.
        while (names.size() < count) {
            const QString name = draw(1 + int(random.bounded(4)));
            if (!names.contains(name))
                names << name;
        }
        // Odd rounds keep the order of drawing, where a short name may stand before a longer one
        // that begins with it. That covers expressions in which order and length disagree.
        if (round % 2 == 0) // as the index stores them
            std::stable_sort(names.begin(), names.end(),
                [](const QString &a, const QString &b) { return a.size() > b.size(); });
        const QString text = draw(40);
        const QString pattern = CreationSupervisor::patternOf(names);
        ASSERT_EQ(shown(text, ElementNameMatcher(pattern).matches(text)),
            shown(text, expressionMatches(pattern, text)))
            << "names " << names.join(QLatin1Char('/')).toStdString() << " text " << text.toStdString();
    }
}

TEST(ElementNameMatcherTest, ExpressionsOfAnotherFormAreMatchedAsExpressions)
{
    struct Other
    {
        const char *name;
        QString pattern;
    };
    const Other others[] = {
        {"empty name", QStringLiteral("«[^‼]+‼|林||风")},
        {"bare metacharacter", QStringLiteral("«[^‼]+‼|林.")},
        {"escape of a letter", QStringLiteral("«[^‼]+‼|\\d")},
        {"no link form", QStringLiteral("林|风")},
        {"lone surrogate", QStringLiteral("«[^‼]+‼|") + QChar(0xd840)},
    };
    // The text gives the other forms something to find: 林. fits both 林风 and 林x, and \d fits the 9.
    const QString text = QStringLiteral("林风«甲‼林x 9");
    for (const Other &other : others) {
        // Giving no names is how namesOf refuses an expression; the matcher built from it must
        // still find what the expression finds.
        EXPECT_FALSE(ElementNameMatcher::namesOf(other.pattern).has_value()) << other.name;
        EXPECT_EQ(shown(text, ElementNameMatcher(other.pattern).matches(text)),
            shown(text, expressionMatches(other.pattern, text)))
            << other.name;
    }
    // The counterpart in the accepted form: the link alternative is not listed as a name, and the
    // backslashes are gone from the names.
    EXPECT_EQ(ElementNameMatcher::namesOf(QStringLiteral("«[^‼]+‼|\\(甲\\)|Dr\\.Who")),
        (QStringList {QStringLiteral("(甲)"), QStringLiteral("Dr.Who")}));
}

} // namespace
