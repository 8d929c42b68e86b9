// The cost of one chapter save through the sync engine, end to end: the UI thread sends
// "sync"/"modifyDocument" with a 5 KB content, its word count, its time and the chapter's history
// file; the worker checks and counts the change under the engine lock, reads the stored record,
// stages the history copy, writes the document row and the chapter row in one UI-thread task and
// transaction, puts the copy in place, posts the status notice and the sync request, and answers.
// Baseline: the same two rows updated in one bare SQLite transaction on the UI thread, and the same
// file copied into place. The two run in alternating blocks of 250, so that both meet the same load
// of the machine; prints p50 and p99 of 5,000 saves of each.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "data/database/box/dataset.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/po/file_value.h"
#include "entity/sync/document/document_message.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace message = document_message;

namespace {

constexpr qint64 uid = 5;
constexpr int warmUp = 200;
constexpr int block = 250;
// 5,000 saves of each unless the first argument says how many.
int rounds = 5000;

QString chapterText(int round)
{
    return benchChapterText(QString::number(round));
}

TaskValue attr(int type, const QString &key, const QVariant &value)
{
    return message::fromAttr(*WriterDocumentTypes::markOf(type,
        [&] {
            for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
                if (mark->key() == key)
                    return mark->mask();
            }
            return qint64(0);
        }())
                                  ->documentAttr(value));
}

QVariant n(qint64 value)
{
    return QVariant::fromValue(value);
}

QVariant file(const QString &path)
{
    return QVariant::fromValue(FileValue {path});
}

// One save as the chapter session sends it; answers the record for the next one.
QCoro::Task<std::vector<qint64>> engineRounds(
    ProcessUi &process, DocumentClient &record, QString history, int first, int count)
{
    std::vector<qint64> nanos;
    nanos.reserve(size_t(count));
    QElapsedTimer clock;
    for (int i = first; i < first + count; ++i) {
        const QString content = chapterText(i);
        TaskValue values
            = TaskValue::array({attr(14, "content", content), attr(14, "wordCount", n(content.size())),
                attr(14, "updatedAt", n(1700000000000 + i)), attr(14, "history", file(history))});
        clock.start();
        TaskValue params = TaskValue::array({message::fromClient(record), std::move(values), "writer"});
        auto pending = process.executeTask(
            QStringLiteral("sync"), QStringLiteral("modifyDocument"), std::move(params));
        const TaskValue answer = co_await std::move(pending);
        record = message::toClient(answer);
        nanos.push_back(clock.nsecsElapsed());
    }
    co_return nanos;
}

// The same two rows in one bare transaction, and the same file copied into place.
std::vector<qint64> bareRounds(
    std::int64_t id, const QString &history, const QString &target, int first, int count)
{
    SqliteDatabase &db = WriterDatabaseUi::db().database();
    std::vector<qint64> nanos;
    nanos.reserve(size_t(count));
    QElapsedTimer clock;
    for (int i = first; i < first + count; ++i) {
        const QString content = chapterText(i);
        clock.start();
        {
            SqliteTransaction transaction(db);
            SqliteStatement document = db.prepare(QStringLiteral(
                "UPDATE `document` SET `changed` = `changed` + 1, `change` = -1 WHERE `id` = ?1"));
            document.bind(1, QVariant::fromValue<qint64>(id));
            document.exec();
            SqliteStatement chapter
                = db.prepare(QStringLiteral("UPDATE `book_chapter` SET `content` = ?1, `wordCount` = ?2, "
                                            "`updatedAt` = ?3, `history` = ?4 WHERE `id` = ?5"));
            chapter.bind(1, content);
            chapter.bind(2, QVariant::fromValue<qint64>(content.size()));
            chapter.bind(3, QVariant::fromValue<qint64>(1700000000000 + i));
            chapter.bind(4, target);
            chapter.bind(5, QVariant::fromValue<qint64>(id));
            chapter.exec();
            transaction.commit();
        }
        QFile::remove(target);
        QFile::copy(history, target);
        nanos.push_back(clock.nsecsElapsed());
    }
    return nanos;
}

void report(const char *name, const std::vector<qint64> &nanos)
{
    const Percentiles p = percentiles(nanos);
    std::printf("%-52s p50 %8.1f us   p99 %8.1f us   (%zu saves)\n", name, p.p50, p.p99, nanos.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        rounds = std::max(block, QString::fromLocal8Bit(argv[1]).toInt() / block * block);
    QTemporaryDir home;
    const QString dataDir = home.filePath("data");
    QDir().mkpath(dataDir);
    storage().setFolders(dataDir, home.filePath("cache"), std::nullopt);
    LocalValueStorage store;
    benchWait(store.preInit(dataDir), "the settings store's start");
    benchWait(Devices::get().init(store), "the device record");
    benchWait(store.setInt(QStringLiteral("MasterUid"), uid), "the account's setting");
    LocalFileStorage files;
    files.setFolders(dataDir, home.filePath("cache"), std::nullopt);
    WriterDatabaseUi::init(dataDir, uid);
    Dataset::init(dataDir);
    WriterDocumentTypes::init();

    UiHandlerServices services;
    services.store = &store;
    services.files = &files;
    services.devices = &Devices::get();
    services.network = &AppNetwork::network();
    services.debug = [] { return false; };
    ProcessUi process(WorkConfig::setup());
    benchWait(process.start(), "the worker's start");
    benchWait(process.run([services](ProcessUi &ui) { uiConfig(ui, services); }), "the worker's handshake");
    benchWait(process.startup(), "the worker's readiness");

    // A chapter with a 2 KB history file, as a chapter session saves it.
    const QString history = home.filePath("history.bin");
    {
        QFile out(history);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(2048, 'h'));
    }
    TaskValue values = TaskValue::array();
    const QVariantMap row {{"bookId", n(0)}, {"volumeId", n(0)}, {"title", "第一章"},
        {"content", chapterText(0)}, {"wordCount", n(2560)}, {"sort", n(100)}, {"trashedAt", n(0)},
        {"createdAt", n(1)}, {"updatedAt", n(1)}, {"inputCursor", n(-1)}, {"history", file(history)}};
    for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(14))
        values.push_back(message::fromAttr(*mark->documentAttr(row.value(mark->key()))));
    const TaskValue created
        = benchWait(process.executeTask(QStringLiteral("sync"), QStringLiteral("createDocument"),
                        TaskValue::array({values, "writer"})),
            "the chapter");
    DocumentClient record = message::toClient(created);
    // The baseline writes a chapter of its own, so that the engine's record stays current.
    const TaskValue other
        = benchWait(process.executeTask(QStringLiteral("sync"), QStringLiteral("createDocument"),
                        TaskValue::array({values, "writer"})),
            "the baseline's chapter");
    const std::int64_t bareId = message::toClient(other).id;
    const QString target = home.filePath("bare/history.bin");
    QDir().mkpath(home.filePath("bare"));
    std::printf("payload: a %d-unit chapter content, word count, time and a 2 KB history file\n", 2560);

    benchWait(engineRounds(process, record, history, 0, warmUp), "the warm-up saves");
    bareRounds(bareId, history, target, 0, warmUp);
    std::vector<qint64> engine;
    std::vector<qint64> bare;
    for (int done = 0; done < rounds; done += block) {
        const std::vector<qint64> saves
            = benchWait(engineRounds(process, record, history, warmUp + done, block), "a block of saves");
        engine.insert(engine.end(), saves.begin(), saves.end());
        const std::vector<qint64> plain = bareRounds(bareId, history, target, warmUp + done, block);
        bare.insert(bare.end(), plain.begin(), plain.end());
    }
    process.stop();

    report("bare transaction (2 rows) + file copy", bare);
    report("modifyDocument UI -> worker -> UI tables and files", engine);
    const double ratio = percentiles(engine).p99 / percentiles(bare).p99;
    std::printf("p99 ratio engine / bare: %.2f (goal: at most 3)\n", ratio);
    benchWait(store.waitForWrites(), "the settings store's pending writes");
    WriterDatabaseUi::closeAll();
    CommonLog::flush();
    return 0;
}
