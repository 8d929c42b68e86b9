// Element names in a chapter: a 100,000-character chapter searched for a book's 2,000 names with the
// matcher the open book keeps (built from the expression as the index builds it), every match from
// the start to the end, beside the same expression run as one regular expression. Prints the median
// and slowest of each (goal: under 5 ms).
#include "bench/bench_figures.h"
#include "data/database/index/e_pattern.h"
#include "module/write/element/book_assistant.h"
#include "module/write/element/element_name_matcher.h"
#include "module/write/element/work/creation_supervisor.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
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
    const QString expression = CreationSupervisor::patternOf(longestFirst);
    QElapsedTimer building;
    building.start();
    BookAssistant assistant(1, nullptr);
    assistant.setup(EPattern {1, 1, expression});
    const qint64 built = building.nsecsElapsed();
    const ElementNameMatcher &matcher = *assistant.pattern();
    const QRegularExpression compiled(expression);

    std::vector<qint64> ours;
    std::vector<qint64> former;
    qsizetype found = 0;
    qsizetype formerFound = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 15; ++round) {
        clock.start();
        found = matcher.matches(text).size();
        ours.push_back(clock.nsecsElapsed());

        clock.start();
        qsizetype count = 0;
        for (auto it = compiled.globalMatch(text); it.hasNext(); it.next())
            ++count;
        former.push_back(clock.nsecsElapsed());
        formerFound = count;
    }
    const Percentiles automaton = percentiles(ours);
    const Percentiles expressionFigures = percentiles(former);
    std::printf("%lld names of 2 to 4 characters, %lld characters of prose, a name or link every ~50\n",
        static_cast<long long>(names.size()), static_cast<long long>(text.size()));
    std::printf(
        "name automaton (built in %.2f ms)          median %8.2f ms   slowest %8.2f ms   %lld matches\n",
        built / 1e6, automaton.p50 / 1000.0, automaton.p99 / 1000.0, static_cast<long long>(found));
    std::printf(
        "baseline: one regular expression of them   median %8.2f ms   slowest %8.2f ms   %lld matches\n",
        expressionFigures.p50 / 1000.0, expressionFigures.p99 / 1000.0, static_cast<long long>(formerFound));
    std::printf("goal: the automaton under 5 ms, with the same matches as the expression\n");
    return found > 0 && found == formerFound ? 0 : 1;
}
