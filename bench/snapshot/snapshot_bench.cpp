// Snapshots of a library of 1,000 chapters of about 50 KB each (25,000 UTF-16 units of Chinese prose,
// about 50 MB in the file), through the real worker, engine and writer database:
// (1) writing the snapshot with gzip, beside `gzip -6` of the same (uncompressed) snapshot bytes;
//     goal: at most 1.5 times as long;
// (2) restoring it into an empty account: documents per second, and how far the peak resident memory
//     grows over the memory before the restore, for the whole library and for half of it (goal: less
//     than twice the largest page, and not growing with the library). Each figure is the best of three.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "entity/po/file_value.h"
#include "entity/sync/document/document_message.h"
#include "module/write/sync/writer_document_types.h"
#include "util/allocator_settings.h"
#include "util/message_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <source_location>
#include <string>

namespace message = document_message;

namespace {

constexpr std::int64_t source = 5;
constexpr int chapters = 1000;
constexpr int units = 25000;
constexpr int tries = 3;

// Prose that compresses about as real text does: words of one to three characters from a fixed
// vocabulary of 4,000 (drawn from 3,000 CJK characters), common words far more often, with
// punctuation, paragraph indents and line breaks; the same for every run.
QString chapterText(int index)
{
    static const QStringList vocabulary = [] {
        QStringList words;
        quint32 seed = 12345u;
        for (int i = 0; i < 4000; ++i) {
            QString word;
            const int length = 1 + int((seed >> 16) % 3);
            for (int c = 0; c < length; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double r = double(seed >> 8) / double(1u << 24);
                word += QChar(char16_t(0x4e00 + int(3000 * r * r)));
            }
            words << word;
        }
        return words;
    }();
    static const QString punctuation = QStringLiteral("，。，、；！？“”");
    quint32 state = 2166136261u ^ quint32(index);
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    QString text = QStringLiteral("　　");
    while (text.size() < units) {
        const double r = next();
        text += vocabulary.at(int(vocabulary.size() * r * r * r * r));
        const double mark = next();
        if (mark < 0.15)
            text += punctuation.at(int(next() * punctuation.size()) % punctuation.size());
        else if (mark < 0.16)
            text += QStringLiteral("\n　　");
    }
    text.truncate(units);
    return text;
}

TaskValue chapterValues(int index)
{
    const auto n = [](qint64 value) { return QVariant::fromValue(value); };
    const QVariantMap row {{"bookId", n(0)}, {"volumeId", n(0)},
        {"title", QStringLiteral("第%1章").arg(index)}, {"content", chapterText(index)},
        {"wordCount", n(units)}, {"sort", n(100 * index)}, {"trashedAt", n(0)}, {"createdAt", n(1)},
        {"updatedAt", n(1)}, {"inputCursor", n(-1)}, {"history", QVariant::fromValue(FileValue {})}};
    TaskValue values = TaskValue::array();
    for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(14))
        values.push_back(message::fromAttr(*mark->documentAttr(row.value(mark->key()))));
    return values;
}

// A task of the sync engine on the worker; a failure names the task and the line that asked for it.
TaskValue task(ProcessUi &process, const char *function, TaskValue params,
    std::source_location where = std::source_location::current())
{
    const std::string what = std::string("the sync engine's ") + function;
    return benchWait(
        process.executeTask(QStringLiteral("sync"), QString::fromLatin1(function), std::move(params)),
        what.c_str(), benchWaitBound, where);
}

// Lets the peak resident memory start again from the current one.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double seconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

struct Restore
{
    double seconds;
    qint64 growthKb;
};

// Restores the file into a new empty account.
Restore restoreInto(BenchWorker &worker, std::int64_t account, std::int64_t &current, const QString &file)
{
    WriterDatabaseUi::masterSwitch(account, current);
    current = account;
    task(worker.process(), "resetCheckout", TaskValue::array({account}));
    QCoreApplication::processEvents();
    // Freed memory the allocator kept from earlier work goes back first, so that the growth below
    // is what this restore needs.
    AllocatorSettings::giveBack();
    const qint64 before = benchStatusKb("VmRSS:");
    if (!resetPeak())
        std::printf("the peak memory cannot be reset here: the growth figures below are not meaningful\n");
    QElapsedTimer clock;
    clock.start();
    task(worker.process(), "recover", TaskValue::array({message_text::from(file)}));
    const double took = seconds(clock);
    return {took, benchStatusKb("VmHWM:") - before};
}

} // namespace

int main(int argc, char **argv)
{
    // As the program sets it.
    AllocatorSettings::apply();
    QCoreApplication app(argc, argv);
    WriterDocumentTypes::init();
    BenchWorker worker(source);
    std::int64_t current = source;
    for (int first = 0; first < chapters; first += 100) {
        TaskValue lists = TaskValue::array();
        for (int i = first; i < first + 100; ++i)
            lists.push_back(chapterValues(i));
        task(worker.process(), "createDocuments", TaskValue::array({std::move(lists), nullptr}));
    }
    const QString folder = worker.path("snapshots");

    // (1) Writing, with gzip, beside gzip -6 of the plain snapshot.
    double best = 1e9;
    double bestGzip = 1e9;
    QString packed;
    QString plain;
    for (int round = 0; round < tries; ++round) {
        QElapsedTimer clock;
        clock.start();
        packed = message_text::toQString(task(worker.process(), "snapshot",
            TaskValue::array({message_text::from(folder), "packed", nullptr, true})));
        best = std::min(best, seconds(clock));
        plain = message_text::toQString(task(worker.process(), "snapshot",
            TaskValue::array({message_text::from(folder), "plain", nullptr, false})));
        QProcess gzip;
        gzip.setStandardInputFile(plain);
        gzip.setStandardOutputFile(worker.path("plain.gz"));
        clock.start();
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-6"), QStringLiteral("-c")});
        gzip.waitForFinished(-1);
        bestGzip = std::min(bestGzip, seconds(clock));
    }
    const qint64 plainSize = QFileInfo(plain).size();
    std::printf(
        "library: %d chapters of %d UTF-16 units; snapshot %.1f MB, gzip %.1f MB (gzip -6: %.1f MB)\n",
        chapters, units, double(plainSize) / 1e6, double(QFileInfo(packed).size()) / 1e6,
        double(QFileInfo(worker.path("plain.gz")).size()) / 1e6);
    std::printf("snapshot with gzip (rows read, written, compressed): %7.3f s\n", best);
    std::printf("gzip -6 of the same snapshot bytes:                  %7.3f s\n", bestGzip);
    std::printf("ratio: %.2f (goal: at most 1.5)\n", best / bestGzip);

    // (2) Restoring into empty accounts: the whole library, and a snapshot of half of it.
    // A page holds up to 500 documents and stops once their texts reach 8 MB.
    const double chapterMb = double(plainSize) / chapters / 1e6;
    const double pageMb = chapterMb * std::ceil(8.0 * 1024 * 1024 / 1e6 / chapterMb);
    Restore whole {1e9, 0};
    for (int round = 0; round < tries; ++round) {
        const Restore one = restoreInto(worker, 100 + round, current, packed);
        whole.seconds = std::min(whole.seconds, one.seconds);
        whole.growthKb = round == 0 ? one.growthKb : std::min(whole.growthKb, one.growthKb);
    }
    // Half of the library: the first account keeps 500 chapters.
    QList<std::int64_t> drop;
    {
        auto ids = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("SELECT id FROM document ORDER BY id LIMIT %1").arg(chapters / 2));
        while (ids.step())
            drop.append(ids.columnInt64(0));
    }
    TaskValue dropIds = TaskValue::array();
    for (std::int64_t id : drop)
        dropIds.push_back(id);
    task(worker.process(), "deleteDocuments", TaskValue::array({std::move(dropIds), nullptr}));
    const QString half = message_text::toQString(task(
        worker.process(), "snapshot", TaskValue::array({message_text::from(folder), "half", nullptr, true})));
    Restore halfRestore {1e9, 0};
    for (int round = 0; round < tries; ++round) {
        const Restore one = restoreInto(worker, 200 + round, current, half);
        halfRestore.seconds = std::min(halfRestore.seconds, one.seconds);
        halfRestore.growthKb = round == 0 ? one.growthKb : std::min(halfRestore.growthKb, one.growthKb);
    }
    std::printf("restore of %4d chapters: %7.3f s, %6.0f documents/s, peak memory +%.1f MB\n", chapters,
        whole.seconds, chapters / whole.seconds, double(whole.growthKb) / 1024);
    std::printf("restore of %4d chapters: %7.3f s, %6.0f documents/s, peak memory +%.1f MB\n", chapters / 2,
        halfRestore.seconds, chapters / 2 / halfRestore.seconds, double(halfRestore.growthKb) / 1024);
    std::printf("largest page: %.0f chapters, %.1f MB of snapshot; goal: growth below %.1f MB\n",
        pageMb / chapterMb, pageMb, 2 * pageMb);
    worker.finish();
    return 0;
}
