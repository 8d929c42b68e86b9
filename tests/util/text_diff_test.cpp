#include "util/text_diff.h"

#include <gtest/gtest.h>

namespace {

using Op = TextDiffPart::Op;

// The older text is the equalities and removals, the newer one the equalities and insertions.
QString side(const QList<TextDiffPart> &parts, Op skipped)
{
    QString text;
    for (const TextDiffPart &part : parts) {
        if (part.op != skipped)
            text += part.text;
    }
    return text;
}

// Every run is whole: no run starts with the second half of a surrogate pair or ends with a first half.
bool pairsWhole(const QList<TextDiffPart> &parts)
{
    for (const TextDiffPart &part : parts) {
        if (part.text.isEmpty() || part.text.front().isLowSurrogate() || part.text.back().isHighSurrogate())
            return false;
    }
    return true;
}

TEST(TextDiffTest, BothTextsComeBackFromTheRunsWithPairsKeptWhole)
{
    struct Case
    {
        const char *name;
        QString from;
        QString to;
        int timeoutMs;
    };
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
        QList<TextDiffPart> parts = TextDiff::compute(c.from, c.to, c.timeoutMs);
        EXPECT_EQ(side(parts, Op::insert), c.from);
        EXPECT_EQ(side(parts, Op::remove), c.to);
        EXPECT_TRUE(pairsWhole(parts));
        TextDiff::cleanupSemantic(parts);
        EXPECT_EQ(side(parts, Op::insert), c.from);
        EXPECT_EQ(side(parts, Op::remove), c.to);
        EXPECT_TRUE(pairsWhole(parts));
    }
}

TEST(TextDiffTest, MarksOnlyWhatChangedAndFoldsCoincidentalSingleCharacters)
{
    const QList<TextDiffPart> inserted
        = TextDiff::compute(QStringLiteral("雨落长街。"), QStringLiteral("雨夜落长街。"));
    EXPECT_EQ(inserted,
        (QList<TextDiffPart> {{Op::equal, QStringLiteral("雨")}, {Op::insert, QStringLiteral("夜")},
            {Op::equal, QStringLiteral("落长街。")}}));

    // "的" shared by chance between two rewritten phrases is not shown as kept.
    QList<TextDiffPart> rewritten
        = TextDiff::compute(QStringLiteral("开头。红色的花。结尾"), QStringLiteral("开头。蓝天的云。结尾"));
    TextDiff::cleanupSemantic(rewritten);
    EXPECT_EQ(rewritten,
        (QList<TextDiffPart> {{Op::equal, QStringLiteral("开头。")}, {Op::remove, QStringLiteral("红色的花")},
            {Op::insert, QStringLiteral("蓝天的云")}, {Op::equal, QStringLiteral("。结尾")}}));
}

} // namespace
