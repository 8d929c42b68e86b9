// The contents tree of a book with 5,000 chapters in 50 volumes, listed through the managers'
// queries, against one raw prepared SELECT of the same columns; and the paged chapter search for a
// two-character word over 10 MB of chapter prose, for a book whose chapters stand in 50 volumes, for
// one with every chapter in one volume and for one without volumes (with the time to the first page,
// the occurrences delivered and every hit's snippet taken), against a plain in-memory scan of the
// same texts with the search's own comparison that counts every occurrence and takes the excerpt of
// each chapter holding the word. The word stands in every tenth chapter (200 hits) or in every chapter
// (2,000 hits).
#include "bench/bench_book_rows.h"
#include "bench/bench_figures.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/chapter_search_stream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int volumeCount = 50;
constexpr int chaptersPerVolume = 100;
constexpr int searchChapters = 2000;

const QString searchWord = QStringLiteral("夜色");

// About 5 KB of UTF-8 of prose per chapter; every `every`th chapter holds the word searched for.
QString searchText(int i, int every)
{
    QString text = benchProse(1700, quint32(i));
    if (i % every == 0)
        text.replace(800, 2, searchWord);
    return text;
}

enum class Layout {
    Volumes,
    OneVolume,
    NoVolumes,
};

struct Book
{
    QTemporaryDir dir;
    std::unique_ptr<WriterDatabaseUi> db;
    QStringList texts;

    // `every` > 0: the search's book, the word in every `every`th chapter.
    explicit Book(int every, Layout layout = Layout::Volumes)
    {
        const bool withText = every > 0;
        db = std::make_unique<WriterDatabaseUi>(dir.path(), 1);
        const int chapters = withText ? searchChapters : volumeCount * chaptersPerVolume;
        for (int i = 1; i <= chapters; ++i)
            texts.append(withText ? searchText(i, every) : QString());
        insertBookRows(
            db->database(), volumeCount, chapters, [this](int i) { return texts.at(i - 1); },
            [layout](int i) {
                switch (layout) {
                case Layout::Volumes:
                    return std::int64_t((i - 1) / chaptersPerVolume % volumeCount + 1);
                case Layout::OneVolume:
                    return std::int64_t(1);
                case Layout::NoVolumes:
                    break;
                }
                return std::int64_t(0);
            });
    }
};

void ContentsTreeQueries(benchmark::State &state)
{
    Book book(0);
    for (auto _ : state) {
        const auto volumes = VolumeDao(book.db->database()).listAllContentsVolumeVos(1);
        const auto chapters = ChapterDao(book.db->database()).listAllContentsChapterVos(1);
        benchmark::DoNotOptimize(volumes.size() + chapters.size());
        state.counters["volumes"] = double(volumes.size());
        state.counters["chapters"] = double(chapters.size());
    }
}

void ContentsTreeRawSelect(benchmark::State &state)
{
    Book book(0);
    for (auto _ : state) {
        auto volumes = book.db->database().prepare(
            "SELECT `id`, `sort`, `name` FROM `book_volume` WHERE `bookId` = ?1 AND `trashedAt` = 0 "
            "ORDER BY `sort`, `id`");
        volumes.bind(1, std::int64_t(1));
        qint64 sum = 0;
        qint64 rows = 0;
        for (; volumes.step(); ++rows)
            sum += volumes.columnInt64(0) + volumes.columnText(2).size();
        auto chapters = book.db->database().prepare(
            "SELECT `id`, `volumeId`, `sort`, `title`, `wordCount`, `updatedAt` FROM `book_chapter` "
            "WHERE `bookId` = ?1 AND `trashedAt` = 0 ORDER BY `sort`, `createdAt`");
        chapters.bind(1, std::int64_t(1));
        for (; chapters.step(); ++rows)
            sum += chapters.columnInt64(0) + chapters.columnText(3).size() + chapters.columnInt64(5);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = double(rows);
    }
}

void searchStream(benchmark::State &state, Layout layout)
{
    const int every = int(state.range(0));
    Book book(every, layout);
    SqliteDatabase *db = &book.db->database();
    double firstPageMs = 0;
    double longestTurnMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ChapterSearchStream stream(
            {searchWord, 1, std::nullopt, QStringLiteral("#{color:0}")}, [db] { return ChapterDao(*db); });
        qsizetype hits = 0;
        qint64 occurrences = 0;
        qint64 snippetChars = 0;
        QObject::connect(
            &stream, &ChapterSearchStream::pageDelivered, &stream, [&](const QList<ChapterSearchVo> &page) {
                if (hits == 0)
                    firstPageMs = double(timer.nsecsElapsed()) / 1e6;
                hits += page.size();
                // As the baseline takes every excerpt (a list shows only some).
                for (const ChapterSearchVo &hit : page) {
                    occurrences += hit.hits;
                    snippetChars += hit.snippet().size();
                }
            });
        while (!stream.isFinished()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        if (hits != searchChapters / every)
            state.SkipWithError("wrong hit count");
        if (snippetChars == 0)
            state.SkipWithError("no snippet");
        state.counters["chapters"] = double(hits);
        state.counters["occurrences"] = double(occurrences);
    }
    state.counters["first_page_ms"] = firstPageMs;
    // The longest time the search held the event loop in one turn.
    state.counters["longest_turn_ms"] = longestTurnMs;
}

void SearchStream(benchmark::State &state)
{
    searchStream(state, Layout::Volumes);
}

void SearchStreamInOneVolume(benchmark::State &state)
{
    searchStream(state, Layout::OneVolume);
}

void SearchStreamWithoutVolumes(benchmark::State &state)
{
    searchStream(state, Layout::NoVolumes);
}

// The baseline: what the search gives of each chapter holding the word (every occurrence counted,
// and its excerpt), found in memory with the comparison the search uses.
void SearchPlainScan(benchmark::State &state)
{
    const int every = int(state.range(0));
    Book book(every);
    const auto keyword = ChapterSearchStream::Keyword::of(searchWord);
    qint64 bytes = 0;
    for (const QString &text : std::as_const(book.texts))
        bytes += text.toUtf8().size();
    for (auto _ : state) {
        qsizetype found = 0;
        qsizetype occurrences = 0;
        qsizetype excerpts = 0;
        for (const QString &text : std::as_const(book.texts)) {
            const qsizetype first = keyword.in(text);
            if (first < 0)
                continue;
            for (qsizetype at = first; at >= 0; at = keyword.in(text, at + searchWord.size()))
                ++occurrences;
            ++found;
            // The excerpt reaches 12 characters before the first occurrence and 24 and a word after it.
            const qsizetype from = std::max<qsizetype>(0, first - 12);
            excerpts += ChapterSearchStream::excerpt(
                text.mid(from, first - from + searchWord.size() + 24), keyword)
                            .size();
        }
        if (found != searchChapters / every)
            state.SkipWithError("wrong hit count");
        state.counters["chapters"] = double(found);
        state.counters["occurrences"] = double(occurrences);
        benchmark::DoNotOptimize(excerpts);
    }
    state.counters["text_mb"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(ContentsTreeQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(ContentsTreeRawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchStream)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchStreamInOneVolume)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchStreamWithoutVolumes)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchPlainScan)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
