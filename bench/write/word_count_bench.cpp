// Counting the words of a chapter at the content limit, side by side with one plain pass over the
// same UTF-16 buffer that counts the units that are not white space.
#include "util/novel/writes.h"

#include <benchmark/benchmark.h>

namespace {

// About 100,000 characters of Chinese text in paragraphs of 60 to 200 characters with full-width
// indents, a styled run every third paragraph.
const QString &chapter()
{
    static const QString text = [] {
        const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字"
                                            "她说这一次不会再走了可是谁又能说得准呢雨水打湿了衣襟，。");
        QString out;
        quint32 seed = 7;
        int paragraph = 0;
        while (out.size() < 100000 - 300) {
            out += QStringLiteral("　　");
            seed = seed * 1103515245u + 12345u;
            const int len = 60 + int((seed >> 8) % 140);
            for (int i = 0; i < len; ++i) {
                seed = seed * 1103515245u + 12345u;
                out += pool[int((seed >> 8) % pool.size())];
                if (i == len / 2 && paragraph % 3 == 0)
                    out += QStringLiteral("«粗 绿»重要的话‼");
            }
            out += QStringLiteral("。\n");
            ++paragraph;
        }
        return out;
    }();
    return text;
}

void WordCount(benchmark::State &state)
{
    const QString &text = chapter();
    for (auto _ : state)
        benchmark::DoNotOptimize(Writes::wordCount(text));
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(WordCount);

void PlainNonSpacePass(benchmark::State &state)
{
    const QString &text = chapter();
    for (auto _ : state) {
        int count = 0;
        for (const QChar c : text)
            count += c.isSpace() ? 0 : 1;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(PlainNonSpacePass);

// The rule as its regular expression (remove the matches, take the length), for reference.
void RegexRemoval(benchmark::State &state)
{
    const QString &text = chapter();
    for (auto _ : state) {
        QString left = text;
        left.remove(Writes::excludeCharRegex());
        benchmark::DoNotOptimize(left.size());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(RegexRemoval);

} // namespace

BENCHMARK_MAIN();
