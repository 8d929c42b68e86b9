// A device that joins an account: one checkout naming a package of 1,000 new chapters (about 50 MB
// of text) committed by another device, its download from the loopback object store and its apply
// into an empty writer database, end to end through the worker and the UI thread's tables. Reported
// as chapters per second, beside the baseline of reading the same package file from disk and
// decoding it into records as the apply does (every value read and checked, the new base copies
// staged), with nothing written to the tables.
#include "bench/bench_account.h"
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "data/api/api_wrapper.h"
#include "data/api/sync_api.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/po/file_value.h"
#include "entity/sync/file/dat_decoder.h"
#include "entity/sync/file/dat_encoder.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/sync_api_calls.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/write/sync/work/writer_sync.h"
#include "module/write/sync/writer_document_types.h"
#include "testkit/cloud/fake_cos_store.h"
#include "testkit/cloud/fake_sync_service.h"
#include "tool/app/completer.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "util/allocator_settings.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A package built here is handed to a fake sync service, and a real client session then fetches
// and applies it, timed against a bare decode of the same file. main brings up the settings store,
// device record, databases and API before the worker, whose API calls come back through the
// services passed in the handshake. syncOnWorker queues the session on the worker's event loop
// while the calling thread waits for its outcome. The baseline runs before the sync, and the exit
// code is 1 if the sync reports a failure.
constexpr qint64 uid = 5;
constexpr int chapters = 1000;

// The package another device committed: every chapter created, with all its values.
QByteArray package(const QString &path)
{
    const QString text = benchChapterText();
    QString content;
    // Repeats the sample text until it is long enough, then cuts it to 25,000 characters, 50 KB in
    // UTF-16.
    while (content.size() < 25000)
        content += text;
    content.truncate(25000);
    QList<DocumentClient> records;
    QList<QList<DocumentAttrPtr>> values;
    for (int i = 0; i < chapters; ++i) {
        DocumentSpecialClient record = DocumentSpecialClient::create(14, 4, {});
        record.chain = QStringLiteral("1:-1");
        QList<DocumentAttrPtr> attrs;
        // Walks the marks in their own order, so the attribute list lines up with them one to one.
        // Title and content are recognised by key before the kind is looked at; ids and files get
        // empty values, and the rest take their default or, lacking one, the chapter's number: 3
        // for the third chapter.
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(14)) {
            QVariant value;
            if (mark->key() == QLatin1String("title"))
                value = QStringLiteral("第%1章").arg(i + 1);
            else if (mark->key() == QLatin1String("content"))
                value = content;
            else if (mark->kind() == AttrMark::Kind::DocumentId)
                value = QString();
            else if (mark->kind() == AttrMark::Kind::File)
                value = QVariant::fromValue(FileValue {});
            else
                value = mark->hasDefaultValue() ? mark->defaultValue() : QVariant::fromValue(qint64(i + 1));
            attrs.append(mark->documentAttr(value));
        }
        records.append(record);
        values.append(attrs);
    }
    // Collected only after the list is complete, since an append may move the records and leave
    // earlier pointers dangling.
    QList<DocumentClient *> pointers;
    for (DocumentClient &record : records)
        pointers.append(&record);
    DatEncoder encoder(QString(32, QLatin1Char('A')), path, 1);
    // The diff folder sits beside the package, and main creates it before calling.
    encoder.encodeUpdateRegion(QFileInfo(path).path() + QStringLiteral("/diff"), pointers, values);
    encoder.finishEncode();
    // Read back only after finishEncode. The file stays on disk, where the baseline decodes it,
    // while the returned bytes go to the fake service.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Runs one sync session on the worker and waits for it.
QString syncOnWorker(ProcessUi &process)
{
    Completer<QString> done;
    // The dispatcher lives in the worker's thread, so a call queued to it runs there. It exists
    // only once the thread is running, so the process must have been started.
    QObject *loop = QAbstractEventDispatcher::instance(process.workerThread());
    QMetaObject::invokeMethod(
        loop,
        [done] {
            // The coroutine captures nothing and takes the completer as a parameter. Parameters
            // are kept in the coroutine's frame, whereas captures would vanish with the lambda
            // once it suspends and the queued call returns.
            [](Completer<QString> finished) -> QCoro::Task<> {
                DocSyncClient &engine = WriterSync::instance().engine();
                auto syncing = engine.sync(false);
                co_await std::move(syncing);
                // The failure crosses to the waiting thread as text; an empty string means
                // success, and main relies on that.
                const QString failure = engine.lastSyncException()
                    ? DocSyncClient::errorText(engine.lastSyncException())
                    : QString();
                finished.complete(failure);
            }(done);
        },
        Qt::QueuedConnection);
    // Wraps the completer in a task that benchWait can wait for on the calling thread, again
    // passing it as a parameter to outlive the lambda.
    auto waiting = [](Completer<QString> finished) -> QCoro::Task<QString> {
        const QString failure = co_await finished;
        co_return failure;
    };
    return benchWait(waiting(done), "the sync");
}

} // namespace

int main(int argc, char **argv)
{
    // As the program sets it.
    AllocatorSettings::apply();
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Comes before package(), which looks up the marks of type 14.
    WriterDocumentTypes::init();
    FakeCosStore cos;
    FakeSyncService service(cos);
    cos.expireCredential();

    QDir().mkpath(home.filePath("made/diff"));
    const QByteArray bytes = package(home.filePath("made/1"));
    service.addPackage(bytes.toStdString());
    std::printf("package: %d chapters, %.1f MB\n", chapters, bytes.size() / 1e6);

    const QString dataDir = home.filePath("data");
    QDir().mkpath(dataDir);
    storage().setFolders(dataDir, home.filePath("cache"), std::nullopt);
    LocalValueStorage store;
    // The store is started before the device record, which is handed the store, and before the
    // account is written to it.
    benchWait(store.preInit(dataDir), "the settings store's start");
    benchWait(Devices::get().init(store), "the device record");
    benchWait(store.setInt(QStringLiteral("MasterUid"), uid), "the account's setting");
    LocalFileStorage files;
    files.setFolders(dataDir, home.filePath("cache"), std::nullopt);
    WriterDatabaseUi::init(dataDir, uid);
    Dataset::init(dataDir);

    BenchAccount account(uid);
    ApiSetup setup;
    setup.appHost = QString::fromStdString(service.base());
    setup.syncHost = QString::fromStdString(service.base());
    setup.device = QStringLiteral("3:120:bench");
    setup.cacheDir = home.filePath("apicache");
    // Only the address is stored, so account is declared ahead of api and outlives it.
    setup.account = &account;
    setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("bench"); };
    setup.signSc = QStringLiteral("SC");
    ApiWrapper api(setup);

    // These are plain pointers to locals of main. The handshake copies the struct but not what it
    // points to, so the objects have to live until the worker has stopped.
    UiHandlerServices services;
    services.store = &store;
    services.files = &files;
    services.devices = &Devices::get();
    services.network = &AppNetwork::network();
    services.debug = [] { return false; };
    // Answers the worker's sync calls with the API created above. The captured api is used before
    // the first co_await, so the coroutine does not need the lambda's captures once it has
    // suspended.
    services.syncApi = [&api](QString call, TaskValue param) -> QCoro::Task<TaskValue> {
        auto calling = SyncApiCalls::call(api.sync(), SyncApi::Account {}, call, std::move(param));
        TaskValue answer = co_await std::move(calling);
        co_return answer;
    };
    ProcessUi process(WorkConfig::setup());
    benchWait(process.start(), "the worker's start");
    // Installs the services in the started process, before the wait for the worker to become
    // ready.
    benchWait(process.run([services](ProcessUi &ui) { uiConfig(ui, services); }), "the worker's handshake");
    benchWait(process.startup(), "the worker's readiness");

    // Baseline: the package read from disk and decoded into its records, as the apply reads it.
    const QString scratch = home.filePath("decoded");
    QDir().mkpath(scratch);
    QElapsedTimer timer;
    // Opening the file counts towards the baseline, as does closing the decoder at the end of the
    // block.
    timer.start();
    int decoded = 0;
    qint64 decodedUnits = 0;
    {
        DatDecoder reader(home.filePath("made/1"), 0);
        const DatDecoder::Folders folders {scratch + QStringLiteral("/trash"),
            scratch + QStringLiteral("/attr"), scratch + QStringLiteral("/diff"),
            scratch + QStringLiteral("/decode")};
        // Turning each value into a string makes the baseline touch all the decoded data. The sum
        // counts UTF-16 units, so a number adds its digits: 1000 adds 4.
        const auto keep = [&decoded, &decodedUnits](DocumentSpecialClient &&record) {
            ++decoded;
            for (const DocumentAttrPtr &attr : std::as_const(record.attrs))
                decodedUnits += attr->value().toString().size();
        };
        // The fixed level 4 is the one package() gave its records.
        reader.decode(
            false, folders, keep, [](int) { return 4; },
            [](int type) -> const QList<AttrMarkPtr> & { return WriterDocumentTypes::marksOf(type); });
        reader.closeDecoder();
    }
    const double decodeMs = timer.nsecsElapsed() / 1e6;

    // Measures from queuing the session to its result arriving back on this thread, so the
    // hand-over between threads is included.
    timer.restart();
    const QString failure = syncOnWorker(process);
    const double syncMs = timer.nsecsElapsed() / 1e6;
    auto chapterCount = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(
        QStringLiteral("SELECT count(*) FROM book_chapter"));
    chapterCount.step();
    // The rate is worked out from the 1,000 chapters in the package, not from the rows counted, so
    // 4,000 ms prints 250 chapters/s. The row count beside it shows whether they all arrived.
    std::printf("checkout + download + apply: %.0f ms, %d chapters applied, %.0f chapters/s%s%s\n", syncMs,
        chapterCount.columnInt(0), chapters / (syncMs / 1000.0),
        failure.isEmpty() ? "" : ", failed: ", failure.toStdString().c_str());
    std::printf(
        "baseline, reading and decoding the %.1f MB package: %.0f ms, %d records, %.1f M text units\n",
        bytes.size() / 1e6, decodeMs, decoded, decodedUnits / 1e6);
    // Sync time over decode time: 1,000 ms against 400 ms prints 2.50.
    std::printf("ratio %.2f\n", syncMs / decodeMs);

    // The worker stops first, while the services it points to still exist. Pending settings are
    // then waited for, and the databases closed after that.
    process.stop();
    benchWait(store.waitForWrites(), "the settings store's pending writes");
    WriterDatabaseUi::closeAll();
    CommonLog::flush();
    return failure.isEmpty() ? 0 : 1;
}
