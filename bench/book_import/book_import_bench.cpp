// (1) Importing a 5 MB GBK novel of 2,000 chapters into an empty account: the worker's whole import
// (decode, split, read every chapter, store the book, its volume and chapters through the sync
// engine), with the parse alone (split and read every chapter) timed beside it (the import reads
// chapters while it stores, so the import minus the parse is not the store's own time). Baseline:
// `iconv -f GBK -t UTF-8` of the same file plus a plain regex split of its lines into chapters.
// Goal: the import within 3x of the baseline.
// (2) Exporting the same book to a text file. Baseline: the same text written with one QSaveFile.
// Goal: within 2x.
#include "bench/bench_figures.h"
#include "bench/bench_worker.h"
#include "module/book/import/decoder.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/novel_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 uid = 5;
constexpr int chapterCount = 2000;

QByteArray novel()
{
    QString text = QStringLiteral("《长夜》\n作者：某人\n");
    for (int i = 1; i <= chapterCount; ++i) {
        text += QStringLiteral("第%1章 夜色\n").arg(i);
        text += benchChapterText().left(1240) + QLatin1Char('\n');
    }
    return Decoder::encodeGbk(text);
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The baseline of the import: the system's converter and a regex split of its output.
double iconvAndSplit(const QString &file, const QString &out)
{
    QElapsedTimer timer;
    timer.start();
    QProcess iconv;
    iconv.setStandardOutputFile(out);
    iconv.start(QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    iconv.waitForFinished(-1);
    QFile converted(out);
    converted.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(converted.readAll());
    static const QRegularExpression heading(QStringLiteral("^第[0-9]+章.*$"));
    QList<QPair<QString, QString>> chapters;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (heading.match(line).hasMatch()) {
            chapters.append({line, QString()});
        } else if (!chapters.isEmpty()) {
            chapters.last().second += line;
            chapters.last().second += QLatin1Char('\n');
        }
    }
    const double elapsed = ms(timer);
    if (chapters.size() != chapterCount)
        std::printf("baseline found %lld chapters\n", qlonglong(chapters.size()));
    return elapsed;
}

// The parse alone: split, then read every chapter's text.
double parseOnly(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    NovelParser parser(file);
    const ParseBook book = parser.parseBook();
    std::unique_ptr<QFile> reader = parser.openReader();
    qsizetype units = 0;
    for (const ParseVolume &volume : book._volumes) {
        for (const ParseChapter &chapter : volume._chapters)
            units += parser.getContent(*reader, chapter._start, chapter._end).size();
    }
    const double elapsed = ms(timer);
    if (units == 0)
        std::printf("the parse read nothing\n");
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchWorker worker(uid);
    BookImExport io(worker.process());

    const QString file = worker.path(QStringLiteral("长夜.txt"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(novel());
    }
    std::printf("payload: %lld bytes of GBK, %d chapters\n", qlonglong(QFileInfo(file).size()), chapterCount);

    // The machine is shared: the baseline and the parse are the medians of five runs each,
    // alternating; the import runs once, into the empty account.
    std::vector<double> baselines;
    std::vector<double> parses;
    for (int round = 0; round < 5; ++round) {
        baselines.push_back(iconvAndSplit(file, worker.path(QStringLiteral("iconv.txt"))));
        parses.push_back(parseOnly(file));
    }
    std::sort(baselines.begin(), baselines.end());
    std::sort(parses.begin(), parses.end());
    const double baseline = baselines[2];
    const double parse = parses[2];
    QElapsedTimer timer;
    timer.start();
    const QStringList names = QCoro::waitFor(io.importBook({file}));
    const double import = ms(timer);
    std::printf("import: iconv + regex split %.1f ms | import %.1f ms (parse alone %.1f ms, import minus "
                "parse %.1f ms) | "
                "ratio %.2fx (goal <= 3x)\n",
        baseline, import, parse, import - parse, import / baseline);

    qint64 bookId = 0;
    {
        auto statement = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("SELECT `id` FROM `book` WHERE `name` = ?1"));
        statement.bind(1, names.value(0));
        if (statement.step())
            bookId = statement.columnInt64(0);
    }
    timer.restart();
    const QString exported = QCoro::waitFor(io.exportBookToTxt(bookId, QStringLiteral("导出")));
    const double exporting = ms(timer);
    QFile written(exported);
    written.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(written.readAll());
    timer.restart();
    QSaveFile plain(worker.path(QStringLiteral("plain.txt")));
    plain.open(QIODevice::WriteOnly);
    plain.write(text.toUtf8());
    plain.commit();
    const double baselineWrite = ms(timer);
    std::printf("export: one QSaveFile write %.1f ms | export %.1f ms | ratio %.2fx (goal <= 2x)\n",
        baselineWrite, exporting, exporting / baselineWrite);
    worker.finish();
    return 0;
}
