// Change packages of 1,000 chapter documents (about 50 MB of text) against writing and reading the
// same bytes as plain files, in one run.
#include "bench/run_benchmarks.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_register.h"
#include "entity/sync/file/dat_decoder.h"
#include "entity/sync/file/dat_encoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <random>

namespace {

// Packages are written with DatEncoder and read back with DatDecoder, beside a baseline that puts
// the same titles and contents into one plain file per chapter. All cases draw on a single Corpus,
// built at its first use, and countPayload derives their throughput from its text size, so the
// rates compare directly. writePackage leaves the file that readPackage opens in the same
// directory, so a write has to come first. The cases that read a package delete the diff/stage
// folder between passes with the clock paused.
constexpr int documentCount = 1000;
constexpr int charactersPerChapter = 25000; // 50 KB in UTF-16LE

struct Corpus
{
    // Holds the registered document type, whose marks both the encoder and the decoder use. The
    // three lists below run in parallel: index i is one chapter in each.
    DocSync sync;
    QList<QString> titles;
    QList<QString> contents;
    QList<QString> cids;

    Corpus()
    {
        // The order of these calls matters: writePackage picks the marks by position, 0 for the
        // title up to 3 for the creation time. An attribute inserted in between would shift its
        // values onto the wrong marks.
        auto marks = AttrMarkCreator::newCreator(14)
                         .addStringAttr(QStringLiteral("title"))
                         .addStringAttr(QStringLiteral("content"), {.diffTransfer = true})
                         .addIntAttr(QStringLiteral("words"))
                         .addCreatedAtAttr()
                         .marks();
        sync.registerType(std::make_shared<DocumentRegister>(14, 4, marks));
        static const QString pool
            = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏，。！？“”他她说道");
        // The fixed seed makes the chapters the same in every run.
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1);
        for (int i = 0; i < documentCount; ++i) {
            // The characters start out undefined, which is fine only because the loop below sets
            // each one.
            QString text(charactersPerChapter, Qt::Uninitialized);
            for (QChar &c : text) {
                c = pool[pick(rng)];
            }
            contents << text;
            titles << QStringLiteral("第%1章").arg(i + 1);
            // The number is padded to 25 places with underscores, so every id has 32 characters.
            // The ids also serve as file names in the plain-file case and must stay distinct.
            cids << QStringLiteral("chapter%1").arg(i, 25, 10, QChar(u'_'));
        }
    }

    // Counts titles and contents at two bytes a character, leaving out ids, word counts and times.
    // The first chapter has a title of 3 characters and 25,000 of text, so it adds 50,006 bytes.
    qint64 textBytes() const
    {
        qint64 total = 0;
        for (int i = 0; i < documentCount; ++i) {
            total += (titles[i].size() + contents[i].size()) * 2;
        }
        return total;
    }
};

const Corpus &corpus()
{
    static const Corpus c;
    return c;
}

// What one iteration carried.
void countPayload(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * corpus().textBytes());
    state.counters["documents"] = documentCount;
    state.counters["text_mb"] = double(corpus().textBytes()) / (1024.0 * 1024.0);
}

const QString deviceId = QStringLiteral("DEVICE0123456789abcdefghijklmnop");

void writePackage(const QString &dir, bool intact)
{
    const Corpus &c = corpus();
    const auto &marks = c.sync.getAllDocumentAttrMarks(14);
    // Created at full size and never grown, so the pointers collected below stay valid until the
    // encoder is done with them.
    QList<DocumentClient> docs(documentCount);
    QList<DocumentClient *> pointers;
    QList<QList<DocumentAttrPtr>> values;
    for (int i = 0; i < documentCount; ++i) {
        docs[i].cid = c.cids[i];
        docs[i].type = 14;
        docs[i].change = -1;
        docs[i].chain = QStringLiteral("7:-1");
        pointers << &docs[i];
        // One value per mark, in the order in which Corpus declared them; the third is the length
        // of the content.
        values << QList<DocumentAttrPtr> {marks[0]->documentAttr(c.titles[i]),
            marks[1]->documentAttr(c.contents[i]), marks[2]->documentAttr(c.contents[i].size()),
            marks[3]->documentAttr(1700000000000LL)};
    }
    DatEncoder encoder(deviceId, dir + "/package", 7, intact);
    encoder.encodeUpdateRegion(dir + "/diff", pointers, values);
    // Has to run before readPackage opens the file.
    encoder.finishEncode();
}

void readPackage(const QString &dir)
{
    const Corpus &c = corpus();
    DatDecoder decoder(dir + "/package", 0);
    qint64 seen = 0;
    // Records are only counted by their attributes and then dropped, so memory for decoded text
    // does not pile up here. The last callback spells out its return type to hand back a
    // reference; a deduced one would copy the list.
    decoder.decode(
        false, {dir + "/trash", dir + "/attr", dir + "/diff", dir + "/decode"},
        [&](DocumentSpecialClient &&record) { seen += record.attrs.size(); },
        [&](int type) { return c.sync.getDocumentLevel(type); },
        [&](int type) -> const QList<AttrMarkPtr> & { return c.sync.getAllDocumentAttrMarks(type); });
    benchmark::DoNotOptimize(seen);
}

void BM_PlainFilesWriteRead(benchmark::State &state)
{
    const Corpus &c = corpus();
    QTemporaryDir dir;
    for (auto _ : state) {
        for (int i = 0; i < documentCount; ++i) {
            QFile f(dir.filePath(c.cids[i]));
            f.open(QIODevice::WriteOnly);
            // Title and content go through the UTF-16LE codec one after the other into the same
            // file. Opening with WriteOnly empties the file left by the previous pass.
            f.write(utf16LeCodec().encode(c.titles[i]));
            f.write(utf16LeCodec().encode(c.contents[i]));
        }
        qint64 read = 0;
        for (int i = 0; i < documentCount; ++i) {
            QFile f(dir.filePath(c.cids[i]));
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            read += utf16LeCodec().decode(bytes).size();
        }
        benchmark::DoNotOptimize(read);
    }
    countPayload(state);
}

void BM_PackageWriteRead(benchmark::State &state)
{
    // Argument 1 writes intact packages, 0 the other kind; the label set at the end tells them
    // apart in the results.
    const bool intact = state.range(0) != 0;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("diff"));
    for (auto _ : state) {
        writePackage(dir.path(), intact);
        readPackage(dir.path());
        state.PauseTiming();
        // Each pass thus starts without the copies of the last one, and the deletion is not
        // charged to the package. A folder that does not exist is no error here.
        QDir(dir.filePath("diff/stage")).removeRecursively();
        state.ResumeTiming();
    }
    countPayload(state);
    state.SetLabel(intact ? "intact" : "staged diff copies");
}

void BM_PackageWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("diff"));
    for (auto _ : state) {
        writePackage(dir.path(), true);
    }
    countPayload(state);
}

void BM_PackageRead(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("diff"));
    // Written once ahead of the loop, so the timed part only reads, and reads the same file each
    // time.
    writePackage(dir.path(), true);
    for (auto _ : state) {
        readPackage(dir.path());
        state.PauseTiming();
        QDir(dir.filePath("diff/stage")).removeRecursively();
        state.ResumeTiming();
    }
    countPayload(state);
}

} // namespace

// Real time is used throughout, since time spent waiting for the disk does not count as CPU time.
BENCHMARK(BM_PlainFilesWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackageWriteRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackageWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
