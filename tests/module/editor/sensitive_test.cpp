/*
 * Checks how a listener marks listed words in a field and reports their number. A detector returns
 * raw hits, which may overlap; the listener merges them into ranges, puts these on the field as
 * highlights and calls back with the count. The first test calls the merge directly, and the
 * second goes through the changer, where events have to run after each step.
 */
#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/sensitive.h"
#include "printers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Repeats the pass because one handled event can queue another.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Tries each word at each position, so overlapping and nested hits are all returned. They are
// sorted by start and then by end, which gives a fixed order whatever the order of the words.
struct WordsDetector : SensitiveDetector
{
    explicit WordsDetector(QStringList words)
        : words(std::move(words))
    { }
    QCoro::Task<QList<WordLocation>> detect(QString text) override
    {
        QList<WordLocation> hits;
        for (int i = 0; i < text.size(); ++i)
            for (const QString &w : words)
                if (QStringView(text).mid(i).startsWith(w))
                    hits.append({w, i, i + int(w.size())});
        std::sort(hits.begin(), hits.end(), [](const WordLocation &a, const WordLocation &b) {
            return a.start != b.start ? a.start < b.start : a.end < b.end;
        });
        co_return hits;
    }
    QStringList words;
};

TEST(SensitiveListener, OverlappingHitsMergeIntoOneRange)
{
    Sensitive sensitive(nullptr, {});
    // abc and bcd overlap and join into abcd, 0 to 4, with b at 1 to 2 lying inside. xy starts at
    // 6, past that end, so it stays separate.
    const QList<MagicPtr> ranges = sensitive.mergeHits({{QStringLiteral("abc"), 0, 3},
        {QStringLiteral("bcd"), 1, 4}, {QStringLiteral("b"), 1, 2}, {QStringLiteral("xy"), 6, 8}});
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0]->word, QStringLiteral("abcd"));
    EXPECT_EQ(qMakePair(ranges[0]->start, ranges[0]->end), qMakePair(0, 4));
    EXPECT_EQ(ranges[1]->word, QStringLiteral("xy"));
}

struct SensitiveHost : ContentHost
{
    // The field gets empty callbacks, so its edits are not passed on to the changer; the test asks
    // for detection itself.
    SensitiveHost()
        : area(false, {})
    {
        changer.onBind(this);
    }
    EditorEditableTextState *magicController() override { return area.content(); }
    InputAreaCore area;
    EditorContentChanger changer;
};

TEST(SensitiveListener, MarksWordsInStoredOffsetsAndReportsTheCount)
{
    SensitiveHost host;
    host.area.setupContent(QStringLiteral("t"), QStringLiteral("«粗»坏词‼和坏词"), 0, true, false);
    QList<int> counts;
    auto sensitive = std::make_shared<Sensitive>(
        std::make_shared<WordsDetector>(QStringList {QStringLiteral("坏词")}), [&](int n) { counts << n; });
    host.changer.addListener(sensitive, true, true);
    drainEvents();
    ASSERT_TRUE(sensitive->focused()) << "alone in the stack it is the top";
    // The markup takes offsets 0 to 2, so the first word is at 3 to 5 and the second, after ‼ and
    // 和, at 7 to 9.
    sensitive->detectSensitive();
    drainEvents();
    QList<QPair<int, int>> ranges;
    for (const MagicPtr &m : host.area.content()->magics())
        ranges << qMakePair(m->start, m->end);
    EXPECT_EQ(ranges, (QList<QPair<int, int>> {{3, 5}, {7, 9}}));
    EXPECT_EQ(counts.last(), 2);
    // Removal clears the highlights and reports -1, which differs from a count of 0 for a text
    // without hits.
    host.changer.delListener(sensitive);
    drainEvents();
    EXPECT_EQ(counts.last(), -1);
    EXPECT_TRUE(host.area.content()->magics().isEmpty());
}

} // namespace
