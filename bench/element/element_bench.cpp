// Element names in a chapter: a 100,000-character chapter searched with a book's compiled name
// expression of 2,000 names (the expression the open book keeps, built as the index builds it),
// every match from the start to the end. Prints the median and slowest (goal: under 5 ms).
#include "bench/bench_figures.h"
#include "data/database/index/e_pattern.h"
#include "module/write/element/book_assistant.h"
#include "module/write/element/work/creation_supervisor.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cstdio>

int main()
{
    const QString prose = benchChapterText();
    QRandomGenerator random(20261215);
    QStringList names;
    QSet<QString> distinct;
    while (names.size() < 2000) {
        QString name;
        const int length = 2 + int(random.bounded(3));
        for (int i = 0; i < length; ++i)
            name += QChar(0x4E00 + random.bounded(0x5000));
        if (!distinct.contains(name)) {
            distinct.insert(name);
            names << name;
        }
    }
    // Every 50th character starts a name or a link to one.
    QString text;
    for (int i = 0; text.size() < 100000; ++i) {
        text += QStringView(prose).mid(i % 40, 46);
        text += i % 5 == 0 ? QStringLiteral("«角»") + names[i % names.size()] + QStringLiteral("‼")
                           : names[i % names.size()];
    }
    text.truncate(100000);

    QStringList longestFirst = names;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
    BookAssistant assistant(1, nullptr);
    assistant.setup(EPattern {1, 1, CreationSupervisor::patternOf(longestFirst)});
    const QRegularExpression &pattern = *assistant.pattern();

    std::vector<qint64> times;
    qsizetype found = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 15; ++round) {
        clock.start();
        qsizetype count = 0;
        for (auto it = pattern.globalMatch(text); it.hasNext(); it.next())
            ++count;
        times.push_back(clock.nsecsElapsed());
        found = count;
    }
    const Percentiles figures = percentiles(times);
    std::printf(
        "compiled name expression, 2,000 names, 100,000 characters   median %8.2f ms   slowest %8.2f ms"
        "   %lld matches\n",
        figures.p50 / 1000.0, figures.p99 / 1000.0, static_cast<long long>(found));
    std::printf("goal: under 5 ms\n");
    return found > 0 ? 0 : 1;
}
