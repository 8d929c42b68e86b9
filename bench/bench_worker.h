#pragma once

#include "bench/bench_wait.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>

// The program's stores in a temporary folder, one account's writer database and the worker thread
// with the sync engine behind the sync manager: what a benchmark of the book managers, the sessions
// or the pages runs on. Made after the application object; `finish` stops the worker and closes the
// stores.
class BenchWorker
{
public:
    explicit BenchWorker(std::int64_t uid)
        : _process(WorkConfig::setup())
    {
        const QString dataDir = _home.filePath("data");
        QDir().mkpath(dataDir);
        storage().setFolders(dataDir, _home.filePath("cache"), std::nullopt);
        benchWait(kv().preInit(dataDir), "the settings store's start");
        if (!Devices::get().isReady())
            benchWait(Devices::get().init(kv()), "the device record");
        benchWait(kv().setInt(QStringLiteral("MasterUid"), uid), "the account's setting");
        _files.setFolders(dataDir, _home.filePath("cache"), std::nullopt);
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);
        UiHandlerServices services;
        services.store = &kv();
        services.files = &_files;
        services.devices = &Devices::get();
        services.network = &AppNetwork::network();
        services.debug = [] { return false; };
        benchWait(_process.start(), "the worker's start");
        benchWait(
            _process.run([services](ProcessUi &ui) { uiConfig(ui, services); }), "the worker's handshake");
        benchWait(_process.startup(), "the worker's readiness");
        SyncManager::init(_process);
    }

    ProcessUi &process() { return _process; }

    struct Book
    {
        std::int64_t bookId = 0;
        std::int64_t chapterId = 0;
    };
    // The book "长夜" with its first chapter "第一章" holding the text, made through the managers as an
    // author makes them.
    static Book bookWithChapter(const QString &text)
    {
        BookManager books;
        ChapterManager chapters;
        Book made;
        made.bookId = benchWait(
            books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介")), "the book")
                          .id;
        made.chapterId = benchWait(
            chapters.createNewChapter(made.bookId, 0, QStringLiteral("第一章"), text, false, text.size()),
            "the chapter")
                             .id;
        return made;
    }
    QString path(const QString &name) const { return _home.filePath(name); }

    void finish()
    {
        _process.stop();
        benchWait(kv().waitForWrites(), "the settings store's pending writes");
        WriterDatabaseUi::closeAll();
        CommonLog::flush();
    }

private:
    QTemporaryDir _home;
    LocalFileStorage _files;
    ProcessUi _process;
};
