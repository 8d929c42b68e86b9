// Marking sensitive words: a 100,000-character chapter scanned against 10,000 words with the
// character tree, side by side with the plain way of one QString::indexOf search per word.
// Prints the median and slowest of each (goal: under 5 ms for the tree).
#include "bench/bench_figures.h"
#include "module/write/sensitive/sensitive_word_filter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <cstdio>

int main()
{
    // Words of two to four characters drawn from the characters of the prose, so that most start
    // characters lead somewhere and the walks are not all cut short at once.
    const QString prose = benchChapterText();
    QRandomGenerator random(20261215);
    QStringList words;
    QSet<QString> distinct;
    while (words.size() < 10000) {
        QString word;
        const int length = 2 + int(random.bounded(3));
        for (int i = 0; i < length; ++i)
            word += prose[qsizetype(random.bounded(int(prose.size())))];
        // Words are stored trimmed; the plain search must look for the same ones.
        if (!word.contains(QLatin1Char('\n')) && !word.contains(QChar(0x3000)) && !distinct.contains(word)) {
            distinct.insert(word);
            words << word;
        }
    }
    QString text;
    for (int i = 0; text.size() < 100000; ++i)
        text += benchChapterText(words[i % words.size()]);
    text.truncate(100000);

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
    std::printf(
        "character tree, 10,000 words, 100,000 characters   median %8.2f ms   slowest %8.2f ms   %lld hits\n",
        ours.p50 / 1000.0, ours.p99 / 1000.0, static_cast<long long>(treeHits));
    std::printf(
        "one indexOf search per word                        median %8.2f ms   slowest %8.2f ms   %lld hits\n",
        naive.p50 / 1000.0, naive.p99 / 1000.0, static_cast<long long>(plainHits));
    std::printf("goal: the tree under 5 ms (the words are drawn from the prose itself, so nearly every\n"
                "character starts a hit: a far denser text than a chapter meets)\n");
    return treeHits == plainHits ? 0 : 1;
}
