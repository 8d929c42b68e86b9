// Marking sensitive words: a 100,000-character chapter scanned against 10,000 words with the
// character tree, side by side with the plain way of one QString::indexOf search per word. Two
// cases: ordinary prose with a hit now and then (words of any characters, 200 of them planted in
// the text), and a dense one (words drawn from the prose's own characters, so hits are everywhere).
// Prints the median and slowest of each (goal: under 5 ms for the tree on ordinary prose).
#include "bench/bench_figures.h"
#include "module/write/sensitive/sensitive_word_filter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

// Distinct words of two to four characters from `draw`; white space and line breaks are left out,
// as the stored words are trimmed.
QStringList makeWords(QRandomGenerator &random, const std::function<QChar()> &draw)
{
    QStringList words;
    QSet<QString> distinct;
    while (words.size() < 10000) {
        QString word;
        const int length = 2 + int(random.bounded(3));
        for (int i = 0; i < length; ++i)
            word += draw();
        if (!word.contains(QLatin1Char('\n')) && !word.contains(QChar(0x3000)) && !distinct.contains(word)) {
            distinct.insert(word);
            words << word;
        }
    }
    return words;
}

bool run(const char *name, const QStringList &words, const QString &text)
{
    SensitiveWordFilter filter;
    filter.put(words);
    std::vector<qint64> tree;
    std::vector<qint64> plain;
    qsizetype treeHits = 0;
    qsizetype plainHits = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 15; ++round) {
        QList<WordLocation> found;
        clock.start();
        filter.getWordLocations2(text, found);
        tree.push_back(clock.nsecsElapsed());
        treeHits = found.size();

        clock.start();
        qsizetype count = 0;
        for (const QString &word : std::as_const(words)) {
            for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
                ++count;
        }
        plain.push_back(clock.nsecsElapsed());
        plainHits = count;
    }
    const Percentiles ours = percentiles(tree);
    const Percentiles naive = percentiles(plain);
    std::printf("%s: %lld words, %lld characters\n", name, static_cast<long long>(words.size()),
        static_cast<long long>(text.size()));
    std::printf("  character tree                       median %8.2f ms   slowest %8.2f ms   %lld hits\n",
        ours.p50 / 1000.0, ours.p99 / 1000.0, static_cast<long long>(treeHits));
    std::printf("  baseline: one indexOf search a word  median %8.2f ms   slowest %8.2f ms   %lld hits\n",
        naive.p50 / 1000.0, naive.p99 / 1000.0, static_cast<long long>(plainHits));
    return treeHits == plainHits && treeHits > 0;
}

} // namespace

int main()
{
    const QString prose = benchChapterText();
    QRandomGenerator random(20261215);

    // Ordinary prose: words of common and rare characters alike, a few of them in the text.
    const QStringList common
        = makeWords(random, [&random] { return QChar(0x4E00 + random.bounded(0x5200)); });
    QString ordinary;
    for (int i = 0; ordinary.size() < 100000; ++i) {
        ordinary += prose.mid(i % 40, 460);
        ordinary += common[(i * 37) % common.size()];
    }
    ordinary.truncate(100000);
    const bool ordinaryOk = run("ordinary prose, a planted word every ~460 characters", common, ordinary);

    // Dense: words drawn from the prose's own characters, so that most characters start a walk.
    const QStringList dense = makeWords(
        random, [&random, &prose] { return prose[qsizetype(random.bounded(int(prose.size())))]; });
    QString text;
    for (int i = 0; text.size() < 100000; ++i)
        text += benchChapterText(dense[i % dense.size()]);
    text.truncate(100000);
    const bool denseOk = run("dense: words from the prose's own characters", dense, text);

    std::printf("goal: the tree under 5 ms on ordinary prose (the dense case is reported beside it)\n");
    return ordinaryOk && denseOk ? 0 : 1;
}
