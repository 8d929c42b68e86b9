// Our diff and patch against Debian's bsdiff tool on the same pairs of texts: an original chapter
// text (UTF-16LE, as chapter values travel) and a copy with scattered edits.
#include "bench/run_benchmarks.h"
#include "util/bsdiff/bsdiff.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <random>

namespace {

// Each benchmark takes its input from pairOf, which builds the texts once per size and keeps them
// for the life of the process, so the diff, the external tool and the patch work on identical
// bytes. makeText produces the old text as well as the fragments that edit splices into a copy of
// it. Both diff benchmarks report the patch size as a counter beside the time; the patch benchmark
// makes its patch ahead of the loop and reports a byte rate instead.
struct Pair
{
    QByteArray oldData;
    QByteArray newData;
};

QByteArray makeText(std::mt19937 &rng, qsizetype bytes)
{
    // Callers pass an even byte count: the loop adds two-byte units until they cover it, and
    // exactly that many bytes are copied out, so an odd count would split the last character. 40
    // bytes give 20 characters.
    static const QString pool = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕"
                                               "调阳云腾致雨露结为霜金生丽水玉出昆冈，。！？“”他她说道");
    QString text;
    text.reserve(bytes / 2);
    std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1);
    std::uniform_int_distribution<int> paragraph(0, 80);
    while (text.size() * 2 < bytes) {
        text += paragraph(rng) == 0 ? QChar(u'\n') : pool[pick(rng)];
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), bytes);
}

// One edit per 2 KB: insertions, deletions and replacements of a few characters.
QByteArray edit(std::mt19937 &rng, QByteArray text)
{
    // Fixed from the starting size: 1 MB gets 512 edits, a text under 2 KB none.
    const int edits = int(text.size() / 2048);
    for (int e = 0; e < edits; ++e) {
        // Rebuilt on each pass because the edits change the length. The position is drawn in
        // characters and doubled, so that no edit starts in the middle of a UTF-16 unit.
        std::uniform_int_distribution<qsizetype> at(0, text.size() / 2 - 1);
        std::uniform_int_distribution<int> len(1, 20);
        const qsizetype where = at(rng) * 2;
        switch (e % 3) {
        case 0:
            text.insert(where, makeText(rng, len(rng) * 2));
            break;
        case 1:
            text.remove(where, len(rng) * 2);
            break;
        default:
            text.replace(
                where, std::min<qsizetype>(len(rng) * 2, text.size() - where), makeText(rng, len(rng) * 2));
        }
    }
    return text;
}

const Pair &pairOf(qsizetype bytes)
{
    static std::map<qsizetype, Pair> pairs;
    auto it = pairs.find(bytes);
    if (it == pairs.end()) {
        // Seeding with the size gives repeated runs of one build the same texts.
        std::mt19937 rng {unsigned(bytes)};
        Pair p;
        p.oldData = makeText(rng, bytes);
        p.newData = edit(rng, p.oldData);
        it = pairs.emplace(bytes, std::move(p)).first;
    }
    // The reference stays valid when other sizes are added later, as std::map never moves its
    // elements.
    return it->second;
}

void BM_OurDiff(benchmark::State &state)
{
    const Pair &p = pairOf(state.range(0));
    qsizetype patchSize = 0;
    for (auto _ : state) {
        const QByteArray patch = bsdiff(p.oldData, p.newData);
        patchSize = patch.size();
        benchmark::DoNotOptimize(patch.constData());
    }
    state.counters["patch_bytes"] = double(patchSize);
}

void BM_DebianBsdiffTool(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("bsdiff"));
    if (tool.isEmpty()) {
        state.SkipWithError("bsdiff tool not installed");
        return;
    }
    const Pair &p = pairOf(state.range(0));
    QTemporaryDir dir;
    for (const auto &[name, data] : {std::pair {"old", &p.oldData}, std::pair {"new", &p.newData}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(*data);
    }
    qint64 patchSize = 0;
    for (auto _ : state) {
        // The time covers starting the process and its file reads and writes, unlike the in-memory
        // diff above.
        QProcess::execute(tool, {dir.filePath("old"), dir.filePath("new"), dir.filePath("patch")});
        patchSize = QFile(dir.filePath("patch")).size();
    }
    state.counters["patch_bytes"] = double(patchSize);
}

void BM_OurPatch(benchmark::State &state)
{
    const Pair &p = pairOf(state.range(0));
    const QByteArray patch = bsdiff(p.oldData, p.newData);
    for (auto _ : state) {
        const QByteArray rebuilt = bspatch(p.oldData, patch);
        benchmark::DoNotOptimize(rebuilt.constData());
    }
    state.SetBytesProcessed(state.iterations() * p.newData.size());
}

constexpr qsizetype oneMb = 1 << 20;

} // namespace

BENCHMARK(BM_OurDiff)->Arg(oneMb)->Arg(10 * oneMb)->Unit(benchmark::kMillisecond)->UseRealTime();
// The work happens in a child process, which this process's CPU time would not show, hence real
// time.
BENCHMARK(BM_DebianBsdiffTool)
    ->Arg(oneMb)
    ->Arg(10 * oneMb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_OurPatch)->Arg(oneMb)->Arg(10 * oneMb)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
