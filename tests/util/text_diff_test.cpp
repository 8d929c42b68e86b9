/*
 * Checks the text diff as lists of equal, insert and remove runs. Whatever the runs look like, two
 * texts must come back from them: equal and remove runs joined give the older text, equal and
 * insert runs the newer. On top of that, the tables fix how the runs should read, and what the two
 * clean-up steps do to a list in place. The tests in the runs namespace repeat the rebuilding
 * after cleanupSemantic and add that no surrogate pair is split.
 */
#include "util/text_diff.h"

#include <gtest/gtest.h>

namespace {

using Kind = TextDiffPart::Kind;

// "=same -old +new" runs, for messages that show the whole diff.
QString shown(const QList<TextDiffPart> &parts)
{
    QStringList runs;
    for (const TextDiffPart &part : parts) {
        // Anything neither equal nor insert is taken as a removal.
        const QChar mark = part.kind == Kind::equal ? u'=' : (part.kind == Kind::insert ? u'+' : u'-');
        runs << mark + part.text;
    }
    return runs.join(QLatin1Char(' '));
}

// One side of the diff put back together.
QString side(const QList<TextDiffPart> &parts, Kind own)
{
    // Kind::remove gives the older text and Kind::insert the newer. The function of the same name
    // in the runs namespace takes the kind to leave out, so the same argument gives the opposite
    // text there.
    QString text;
    for (const TextDiffPart &part : parts) {
        if (part.kind == Kind::equal || part.kind == own)
            text += part.text;
    }
    return text;
}

TEST(TextDiffTest, DiffsRebuildBothTextsAndReadAsAnAuthorWouldMarkThem)
{
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        QString diff;
    };
    // The expected column uses the notation of shown. In the case with 北 shared, one character
    // stands between longer edits and is folded into them, while 城门将闭, four characters between
    // edits of one, stays. The two faces in the last case have the same first surrogate, so a
    // comparison by single units would take that half as shared and cut the pair.
    const Case cases[] = {
        {"same texts", QStringLiteral("雨夜"), QStringLiteral("雨夜"), QStringLiteral("=雨夜")},
        {"both empty", QString(), QString(), QString()},
        {"all new", QString(), QStringLiteral("天明"), QStringLiteral("+天明")},
        {"all gone", QStringLiteral("天明"), QString(), QStringLiteral("-天明")},
        {"appended", QStringLiteral("天下大势"), QStringLiteral("天下大势所趋"),
            QStringLiteral("=天下大势 +所趋")},
        {"a word replaced", QStringLiteral("今天下雨了"), QStringLiteral("今天晴天了"),
            QStringLiteral("=今天 -下雨 +晴天 =了")},
        {"inserted inside", QStringLiteral("城门闭"), QStringLiteral("城门将闭"),
            QStringLiteral("=城门 +将 =闭")},
        {"nothing shared", QStringLiteral("天地玄黄"), QStringLiteral("宇宙洪荒"),
            QStringLiteral("-天地玄黄 +宇宙洪荒")},
        // A lone shared character between edits reads better as part of one replaced run.
        {"a lone shared character is not kept", QStringLiteral("我爱北京天安门"),
            QStringLiteral("他恨北方大草原"), QStringLiteral("-我爱北京天安门 +他恨北方大草原")},
        {"a shared run longer than the edits stays", QStringLiteral("甲城门将闭乙"),
            QStringLiteral("丙城门将闭丁"), QStringLiteral("-甲 +丙 =城门将闭 -乙 +丁")},
        {"a surrogate pair replaced whole", QStringLiteral("写😀字"), QStringLiteral("写😃字"),
            QStringLiteral("=写 -😀 +😃 =字")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TextDiffPart> parts = TextDiff::compute(c.before, c.after);
        EXPECT_EQ(shown(parts), c.diff);
        EXPECT_EQ(side(parts, Kind::remove), c.before);
        EXPECT_EQ(side(parts, Kind::insert), c.after);
    }
}

TEST(TextDiffTest, LongTextsKeepTheirSharedParagraphsAndAnExpiredLimitStillRebuildsThem)
{
    QString before;
    QString after;
    for (int i = 0; i < 300; ++i) {
        const QString line = QStringLiteral("第%1段：城门将闭，雨夜无人。\n").arg(i);
        before += line;
        after += i % 50 == 7 ? QStringLiteral("第%1段：天明。\n").arg(i) : line;
    }
    const QList<TextDiffPart> parts = TextDiff::compute(before, after);
    EXPECT_EQ(side(parts, Kind::remove), before);
    EXPECT_EQ(side(parts, Kind::insert), after);
    qsizetype removed = 0;
    for (const TextDiffPart &part : parts) {
        if (part.kind == Kind::remove)
            removed += part.text.size();
    }
    // Nine characters per changed line, 54 in all. The line's number and its closing full stop are
    // in both versions and must stay equal.
    EXPECT_EQ(removed, 6 * QStringLiteral("城门将闭，雨夜无人").size()) << "only the six changed lines";

    // A negative limit has run out before the work starts. The diff may then be coarser, but it
    // must still rebuild both texts.
    const QList<TextDiffPart> hurried = TextDiff::compute(before, after, std::chrono::milliseconds(-1));
    EXPECT_EQ(side(hurried, Kind::remove), before);
    EXPECT_EQ(side(hurried, Kind::insert), after);
}

TEST(TextDiffTest, CleanUps)
{
    struct Case
    {
        const char *name;
        QList<TextDiffPart> parts;
        bool semantic;
        QString cleaned;
    };
    // Merging joins the edits between two equalities before it looks for common ends: -a +abc -dc
    // becomes adc against abc, which share a and c and leave -d +b. Sliding moves a lone insertion
    // until it swallows a neighbouring equality: "a", +"ba", "c" is the same change as +"ab",
    // "ac". In the semantic cases, "b" is no longer than the edits on either side and is folded,
    // while "cd" is longer than the "e" after it and is kept.
    const Case cases[] = {
        {"runs of one kind joined",
            {{Kind::remove, "a"}, {Kind::remove, "b"}, {Kind::equal, "c"}, {Kind::equal, "d"}}, false,
            "-ab =cd"},
        {"common ends moved out", {{Kind::remove, "a"}, {Kind::insert, "abc"}, {Kind::remove, "dc"}}, false,
            "=a -d +b =c"},
        {"an edit slid left", {{Kind::equal, "a"}, {Kind::insert, "ba"}, {Kind::equal, "c"}}, false,
            "+ab =ac"},
        {"an edit slid right", {{Kind::equal, "a"}, {Kind::insert, "cb"}, {Kind::equal, "c"}}, false,
            "=ac +bc"},
        {"a short equal between edits removed",
            {{Kind::remove, "a"}, {Kind::equal, "b"}, {Kind::remove, "c"}}, true, "-abc +b"},
        {"a longer equal kept", {{Kind::remove, "ab"}, {Kind::equal, "cd"}, {Kind::remove, "e"}}, true,
            "-ab =cd -e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clean-ups edit the list they are given, and the table is const.
        QList<TextDiffPart> parts = c.parts;
        if (c.semantic)
            TextDiff::cleanupSemantic(parts);
        else
            TextDiff::cleanupMerge(parts);
        EXPECT_EQ(shown(parts), c.cleaned);
    }
}

} // namespace

// The runs as the conflict dialog reads them.
namespace runs {
namespace {

using Op = TextDiffPart::Kind;

// The older text is the equalities and removals, the newer one the equalities and insertions.
QString side(const QList<TextDiffPart> &parts, Op skipped)
{
    // Leaving out insertions gives the older text, leaving out removals the newer. Inside runs
    // this name hides the earlier side.
    QString text;
    for (const TextDiffPart &part : parts) {
        if (part.kind != skipped)
            text += part.text;
    }
    return text;
}

// Every run is whole: no run starts with the second half of a surrogate pair or ends with a first half.
bool pairsWhole(const QList<TextDiffPart> &parts)
{
    for (const TextDiffPart &part : parts) {
        // The empty check has to come first, because front and back need at least one character.
        // An empty run therefore counts as a failure too.
        if (part.text.isEmpty() || part.text.front().isLowSurrogate() || part.text.back().isHighSurrogate())
            return false;
    }
    return true;
}

TEST(TextDiffRunsTest, BothTextsComeBackFromTheRunsWithPairsKeptWhole)
{
    struct Case
    {
        const char *name;
        QString from;
        QString to;
        int timeoutMs;
    };
    // Ten characters repeated 400 times make 4000, and the replacement below changes two in each
    // repeat, so there are 400 separate edits.
    const QString longFrom = QString(QStringLiteral("雨落长街，灯火阑珊。")).repeated(400);
    QString longTo = longFrom;
    longTo.replace(QStringLiteral("灯火"), QStringLiteral("星河"));
    const Case cases[] = {
        {"both empty", QString(), QString(), 1000},
        {"all new", QString(), QStringLiteral("第一章"), 1000},
        {"all gone", QStringLiteral("第一章"), QString(), 1000},
        {"a word inserted in the middle", QStringLiteral("雨落长街。"), QStringLiteral("雨夜落长街。"), 1000},
        {"rare characters on both sides", QStringLiteral("灯火𠀀𠀁照"), QStringLiteral("灯火𠀀𠀂照"), 1000},
        {"pairs sharing their first half", QStringLiteral("𠀀𠀁𠀂"), QStringLiteral("𠀃𠀁𠀄"), 1000},
        {"full-width spaces and lines", QStringLiteral("\u3000\u3000他说：\n“走吧。”"),
            QStringLiteral("\u3000\u3000她说：\n“走吧！”\n"), 1000},
        {"no time to compare", QStringLiteral("甲乙丙丁戊"), QStringLiteral("甲丙丁己戊"), 0},
        {"long chapters with many changes", longFrom, longTo, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<TextDiffPart> parts = TextDiff::compute(c.from, c.to, std::chrono::milliseconds(c.timeoutMs));
        EXPECT_EQ(side(parts, Op::insert), c.from);
        EXPECT_EQ(side(parts, Op::remove), c.to);
        EXPECT_TRUE(pairsWhole(parts));
        // The clean-up rewrites runs, so it could lose text or split a pair that compute had kept
        // whole. That is why all three checks are made again.
        TextDiff::cleanupSemantic(parts);
        EXPECT_EQ(side(parts, Op::insert), c.from);
        EXPECT_EQ(side(parts, Op::remove), c.to);
        EXPECT_TRUE(pairsWhole(parts));
    }
}

TEST(TextDiffRunsTest, MarksOnlyWhatChangedAndFoldsCoincidentalSingleCharacters)
{
    const QList<TextDiffPart> inserted
        = TextDiff::compute(QStringLiteral("雨落长街。"), QStringLiteral("雨夜落长街。"));
    EXPECT_EQ(inserted,
        (QList<TextDiffPart> {{Op::equal, QStringLiteral("雨")}, {Op::insert, QStringLiteral("夜")},
            {Op::equal, QStringLiteral("落长街。")}}));

    // "的" shared by chance between two rewritten phrases is not shown as kept.
    QList<TextDiffPart> rewritten
        = TextDiff::compute(QStringLiteral("开头。红色的花。结尾"), QStringLiteral("开头。蓝天的云。结尾"));
    // 的 is one character between edits of two (红色) and one (花), so it is folded into both sides.
    // The full stops around the phrase stay equal, as neither lies between two edits.
    TextDiff::cleanupSemantic(rewritten);
    EXPECT_EQ(rewritten,
        (QList<TextDiffPart> {{Op::equal, QStringLiteral("开头。")}, {Op::remove, QStringLiteral("红色的花")},
            {Op::insert, QStringLiteral("蓝天的云")}, {Op::equal, QStringLiteral("。结尾")}}));
}

} // namespace
} // namespace runs
