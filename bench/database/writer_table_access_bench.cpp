// Writing and reading back 10,000 chapter rows of about 5 KB: the entity table access against a plain
// prepared-statement loop in one transaction, on the same SQLite file settings.
#include "data/database/sqlite/sqlite_statement.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_type_dao.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks write this many rows, ask for them back by id and compare the count read with
// it, so the data and the check can't drift apart.
constexpr int rowCount = 10000;

// The number in front makes every text different. The character takes 3 bytes in UTF-8, so row
// 10000 has 5 + 1700 * 3 = 5105 bytes.
QString chapterText(int i)
{
    // About 5 KB of UTF-8: 1700 CJK characters with the row number in front.
    return QString::number(i) + QString(1700, QChar(0x5B57));
}

QList<ColumnMap> chapterMaps()
{
    QList<ColumnMap> maps;
    maps.reserve(rowCount);
    for (int i = 1; i <= rowCount; ++i) {
        // Ids run from 1 without a gap, the same range allIds() asks for. Row 3 gets sort 300.
        maps.append(
            ColumnMap {{"id", i}, {"bookId", 1}, {"volumeId", 0}, {"title", QStringLiteral("第%1章").arg(i)},
                {"content", chapterText(i)}, {"wordCount", 1700}, {"inputCursor", -1}, {"history", ""},
                {"sort", i * 100}, {"trashedAt", 0}, {"createdAt", 1}, {"updatedAt", 2}});
    }
    return maps;
}

// The rows and their text, beside the figures.
void countRows(benchmark::State &state, const QList<ColumnMap> &maps)
{
    // Counted after the timed loop, so the conversion to UTF-8 costs the figures nothing. Only the
    // content is summed: about 51.04 million bytes, shown as text_mb 48.67.
    qint64 bytes = 0;
    for (const ColumnMap &map : maps)
        bytes += map.value("content").toString().toUtf8().size();
    state.counters["rows"] = rowCount;
    state.counters["text_mb"] = double(bytes) / (1024.0 * 1024.0);
}

QList<std::int64_t> allIds()
{
    QList<std::int64_t> ids;
    for (int i = 1; i <= rowCount; ++i)
        ids.append(i);
    return ids;
}

void TableAccess(benchmark::State &state)
{
    const auto maps = chapterMaps();
    const auto ids = allIds();
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration inserts the same ids, so each needs a fresh database; making it is kept
        // off the clock. The directory is declared before the database and therefore outlives it.
        QTemporaryDir dir;
        WriterDatabaseUi db(dir.path(), 1);
        state.ResumeTiming();
        db.writerTypeDao().addChapterList(maps);
        const auto rows = db.writerTypeDao().listByChapterIdList(ids);
        benchmark::DoNotOptimize(rows.size());
        if (rows.size() != rowCount)
            state.SkipWithError("rows missing");
    }
    countRows(state, maps);
}

void PlainLoop(benchmark::State &state)
{
    const auto maps = chapterMaps();
    const auto ids = allIds();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        WriterDatabaseUi db(dir.path(), 1);
        // The plain statements run on the connection the entity access would use, so both sides
        // share its settings.
        auto &sql = db.database();
        state.ResumeTiming();
        {
            // One transaction spans all the inserts, and the block ends both it and the insert
            // statement before the reading starts.
            SqliteTransaction transaction(sql);
            auto insert = sql.prepare(QStringLiteral(
                "INSERT INTO `book_chapter` (`id`, `bookId`, `volumeId`, `title`, `content`, `wordCount`, "
                "`inputCursor`, `history`, `sort`, `trashedAt`, `createdAt`, `updatedAt`) VALUES (?1, ?2, "
                "?3, "
                "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
            for (const auto &map : maps) {
                // The statement is prepared once and reused; it has to be reset after a run before
                // new values can be bound.
                insert.reset();
                // Parameter c + 1 takes the value of the map's key number c, so the keys must come
                // in the order of the column list above.
                for (int c = 0; c < map.size(); ++c)
                    insert.bind(c + 1, map.value(map.keys()[c]));
                insert.exec();
            }
            transaction.commit();
        }
        QList<BookChapterPo> rows;
        // 10,000 ids make eleven queries: ten of 999 and a last one of 10, as mid() stops at the
        // end of the list.
        for (qsizetype start = 0; start < ids.size(); start += 999) {
            const auto part = ids.mid(start, 999);
            QStringList marks;
            for (qsizetype i = 1; i <= part.size(); ++i)
                marks << QStringLiteral("?%1").arg(i);
            // Prepared anew for each part, because the number of marks in the IN list follows the
            // part's size.
            auto select = sql.prepare(
                QStringLiteral("SELECT `id`, `bookId`, `volumeId`, `title`, `content`, "
                               "`wordCount`, `inputCursor`, `history`, `sort`, `trashedAt`, "
                               "`createdAt`, `updatedAt` FROM `book_chapter` WHERE `id` IN (%1)")
                    .arg(marks.join(',')));
            for (qsizetype i = 0; i < part.size(); ++i)
                select.bind(int(i + 1), part[i]);
            while (select.step()) {
                // Result columns count from 0, bound parameters from 1. The indexes follow the
                // SELECT list, so a change of its order must be made here too.
                BookChapterPo po;
                po.id = select.columnInt64(0);
                po.bookId = select.columnInt64(1);
                po.volumeId = select.columnInt64(2);
                po.title = select.columnText(3);
                po.content = select.columnText(4);
                po.wordCount = select.columnInt64(5);
                po.inputCursor = select.columnInt64(6);
                po.history = FileValue {select.columnText(7)};
                po.sort = select.columnInt64(8);
                po.trashedAt = select.columnInt64(9);
                po.createdAt = select.columnInt64(10);
                po.updatedAt = select.columnInt64(11);
                rows.append(po);
            }
        }
        benchmark::DoNotOptimize(rows.size());
        if (rows.size() != rowCount)
            state.SkipWithError("rows missing");
    }
    countRows(state, maps);
}

} // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TableAccess)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
