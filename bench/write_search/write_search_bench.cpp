// The whole-text search page over 10 MB of chapter prose (2,000 chapters of about 5 KB of UTF-8 in
// 50 volumes): a two-character word searched in the whole book until the page's hit list is
// complete, with the rows a list 1,200 pixels high shows (20) read as it paints them when the first
// hits arrive, and the time until then, beside a plain in-memory scan of the same texts that collects
// the chapters holding the word with the search's own comparison. The word stands in every tenth
// chapter (200 hits) or in every chapter (2,000 hits in 40 pages).
#include "bench/bench_book_rows.h"
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/write/search/vm/global_search_hit_model.h"
#include "desktop/page/home/write/search/vm/write_global_search_page_vm.h"
#include "module/book/chapter_search_stream.h"
#include "tool/storage/local_value_storage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int volumeCount = 50;
constexpr int chapterCount = 2000;
// Rows of 60 pixels in a list 1,200 pixels high.
constexpr int shownRows = 20;
const QString word = QStringLiteral("夜色");

struct Book
{
    QTemporaryDir dir;
    QStringList texts;

    double textMb() const
    {
        qint64 bytes = 0;
        for (const QString &text : texts)
            bytes += text.toUtf8().size();
        return double(bytes) / 1e6;
    }

    explicit Book(int every)
    {
        if (!kv().isOpen())
            benchWait(kv().preInit(dir.path()), "the settings store's start");
        WriterDatabaseUi::init(dir.path(), 1);
        for (int i = 1; i <= chapterCount; ++i) {
            QString text = benchProse(1700, quint32(i));
            if (i % every == 0)
                text.replace(800, 2, word);
            texts.append(text);
        }
        insertBookRows(
            WriterDatabaseUi::db().database(), volumeCount, chapterCount,
            [this](int i) { return texts.at(i - 1); },
            [](int i) { return std::int64_t((i - 1) % volumeCount + 1); });
    }
    ~Book() { WriterDatabaseUi::closeAll(); }
};

void WholeBookSearchToHitList(benchmark::State &state)
{
    const int every = int(state.range(0));
    Book book(every);
    double firstHitsMs = 0;
    double longestTurnMs = 0;
    for (auto _ : state) {
        WriteGlobalSearchPageVm vm({1, 1});
        vm.initState();
        vm.onTapChange(WriteGlobalSearchPageVm::bookScope);
        bool finished = false;
        QObject::connect(&vm, &WriteGlobalSearchPageVm::searchFinished, &vm, [&] { finished = true; });
        QElapsedTimer timer;
        timer.start();
        qsizetype shownChars = 0;
        QObject::connect(vm.results(), &QAbstractItemModel::modelReset, &vm, [&] {
            const GlobalSearchHitModel &rows = *vm.results();
            for (int row = 0; row < std::min(shownRows, rows.rowCount()); ++row) {
                const QModelIndex index = rows.index(row);
                shownChars += index.data().toString().size()
                    + index.data(GlobalSearchHitModel::SnippetRole).toString().size()
                    + index.data(GlobalSearchHitModel::TrailingRole).toString().size();
            }
            firstHitsMs = double(timer.nsecsElapsed()) / 1e6;
        });
        vm.onSearchChange(word);
        while (!finished) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        if (vm.results()->rowCount() != chapterCount / every || !vm.selected())
            state.SkipWithError("incomplete hit list");
        if (shownChars == 0)
            state.SkipWithError("no row shown");
        state.counters["chapters"] = double(vm.results()->rowCount());
        state.counters["shown_chars"] = double(shownChars);
        vm.dispose();
    }
    state.counters["text_mb"] = book.textMb();
    state.counters["first_hits_ms"] = firstHitsMs;
    // The longest time the search held the event loop in one turn.
    state.counters["longest_turn_ms"] = longestTurnMs;
}

void PlainScanOfTheSameTexts(benchmark::State &state)
{
    const int every = int(state.range(0));
    Book book(every);
    const auto keyword = ChapterSearchStream::Keyword::of(word);
    for (auto _ : state) {
        // As the page does: the chapters with the word and every occurrence in each ("N处").
        QList<int> hits;
        qsizetype occurrences = 0;
        for (int i = 0; i < book.texts.size(); ++i) {
            qsizetype found = 0;
            for (qsizetype at = keyword.in(book.texts.at(i)); at >= 0;
                 at = keyword.in(book.texts.at(i), at + word.size()))
                ++found;
            if (found > 0)
                hits.append(i);
            occurrences += found;
        }
        if (hits.size() != chapterCount / every)
            state.SkipWithError("wrong hit count");
        state.counters["chapters"] = double(hits.size());
        state.counters["occurrences"] = double(occurrences);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["text_mb"] = book.textMb();
}

} // namespace

BENCHMARK(WholeBookSearchToHitList)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainScanOfTheSameTexts)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
