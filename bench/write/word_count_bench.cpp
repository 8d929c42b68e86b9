// Counting the words of a chapter at the content limit, side by side with one plain pass over the
// same UTF-16 buffer that counts the units that are not white space.
#include "util/novel/writes.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// A chapter at the content limit (100,000 UTF-16 units): paragraphs of narration and dialogue with
// full-width indents, a styled run in every fourth sentence, now and then a Latin name or a number.
const QString &chapter()
{
    static const QString text = [] {
        const QStringList sentences {QStringLiteral("夜色沉沉，城头的更鼓敲过了三声"),
            QStringLiteral("“你当真要走？”她低声问道"), QStringLiteral("他没有回答，只把剑穗系得更紧了些"),
            QStringLiteral("远处传来 Anna 的笑声，像 1999 年那个夏天"),
            QStringLiteral("风从北面吹来，带着雪的气味"), QStringLiteral("灯花爆了一下，屋里忽明忽暗"),
            QStringLiteral("“明日辰时，渡口见。”"), QStringLiteral("她终于点了点头，转身走进雨里")};
        const QStringList runs {
            QStringLiteral("粗"), QStringLiteral("斜 绿"), QStringLiteral("线"), QStringLiteral("粗 蓝")};
        QString out;
        out.reserve(100000);
        for (int n = 0; out.size() < 100000 - 200; ++n) {
            if (n % 6 == 0)
                out += (n == 0 ? QStringLiteral("　　") : QStringLiteral("\n　　"));
            const QString &sentence = sentences[(n * 5) % sentences.size()];
            if (n % 4 == 3)
                out += QStringLiteral("«") + runs[n % runs.size()] + QStringLiteral("»") + sentence
                    + QStringLiteral("‼");
            else
                out += sentence;
            out += n % 3 == 2 ? QStringLiteral("。") : QStringLiteral("，");
        }
        return out;
    }();
    return text;
}

void WordCount(benchmark::State &state)
{
    const QString &text = chapter();
    int words = 0;
    for (auto _ : state) {
        words = Writes::wordCount(text);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
    state.counters["units"] = double(text.size());
    state.counters["words"] = double(words);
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
    state.counters["units"] = double(text.size());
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
    state.counters["units"] = double(text.size());
}
BENCHMARK(RegexRemoval);

} // namespace

BENCHMARK_MAIN();
