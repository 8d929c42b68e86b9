#pragma once

#include "data/api/api_wrapper.h"
#include "data/api/memory_account.h"
#include "data/api/sync_api.h"
#include "module/processor/handler/sync_api_calls.h"
#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/session/biz_sync_service.h"
#include "module/sync/session/doc_sync_session_steps.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/cloud/fake_cos_store.h"
#include "testkit/cloud/fake_sync_service.h"

#include <QDirIterator>

#include <map>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Two computers of one account (two data folders, two device ids) against one loopback sync service
// and object store. One device runs at a time: switching stops the other's worker and opens this
// one's writer database, so each keeps its own tables and folders.
class CloudSyncFixture : public EngineFixture
{
protected:
    enum class Device { a, b };

    void SetUp() override
    {
        cos.expireCredential();
        account.uidValue = uid;
        account.sTokenValue = QStringLiteral("short-sync");
        EngineFixture::SetUp();
        homeA = dataDir;
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(store));
    }

    void TearDown() override
    {
        EngineFixture::TearDown();
        if (homeB)
            waitFor(homeB->store.waitForWrites());
    }

    UiHandlerServices services() override
    {
        UiHandlerServices given = handlerServices();
        if (current == Device::b) {
            given.store = &homeB->store;
            given.files = &homeB->files;
            given.devices = &homeB->devices;
        }
        given.syncApi = [this](QString call, TaskValue param) -> QCoro::Task<TaskValue> {
            auto calling = SyncApiCalls::call(api().sync(), SyncApi::Account {}, call, std::move(param));
            TaskValue answer = co_await std::move(calling);
            co_return answer;
        };
        return given;
    }

    ApiWrapper &api()
    {
        if (!_api) {
            ApiSetup setup;
            setup.appHost = QString::fromStdString(service.base());
            setup.syncHost = QString::fromStdString(service.base());
            setup.device = QStringLiteral("3:120:device-1");
            setup.cacheDir = path(QStringLiteral("apicache"));
            setup.account = &account;
            setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
            setup.signWindow = 60000;
            setup.signSc = QStringLiteral("SC");
            _api = std::make_unique<ApiWrapper>(setup);
        }
        return *_api;
    }

    // Stops the running device and starts the other on its own folders.
    void switchTo(Device device)
    {
        if (device == current)
            return;
        settle();
        process.reset();
        WriterDatabaseUi::closeAll();
        current = device;
        if (device == Device::b && !homeB) {
            homeB = std::make_unique<Home>();
            homeB->dataDir = path("dataB");
            QDir().mkpath(homeB->dataDir);
            homeB->files.setFolders(homeB->dataDir, path("cacheB"), path("documentsB"));
            waitFor(homeB->store.preInit(homeB->dataDir));
            waitFor(homeB->devices.init(homeB->store));
            waitFor(homeB->store.setInt(QStringLiteral("MasterUid"), uid));
        }
        dataDir = device == Device::a ? homeA : homeB->dataDir;
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);
        startBridge({}, uiEvents(), services(), syncHooks());
        if (scheduler)
            useScheduler();
    }

    QString deviceId(Device device) const
    {
        return device == Device::a ? Devices::get().deviceId() : homeB->devices.deviceId();
    }

    // The engine's timers on a clock the test moves.
    void useScheduler()
    {
        if (!scheduler)
            scheduler = std::make_shared<ManualScheduler>();
        onWorker<void>([clock = scheduler]() -> QCoro::Task<> {
            WriterSync::instance().engine().setScheduler(clock.get());
            co_return;
        });
    }
    void advance(qint64 ms)
    {
        onWorker<void>([clock = scheduler, ms]() -> QCoro::Task<> {
            clock->advance(ms);
            co_return;
        });
        settle();
    }

    // Starts a session on the worker without waiting for it (for sessions that wait on the clock).
    void startSync()
    {
        onWorker<void>([held = running]() -> QCoro::Task<> {
            held->task = [](std::shared_ptr<Running> into) -> QCoro::Task<> {
                auto syncing = WriterSync::instance().engine().sync(false);
                co_await std::move(syncing);
                into->failure = failureText(WriterSync::instance().engine().lastSyncException());
            }(held);
            co_return;
        });
        settle();
    }
    // Waits for the session startSync began; answers as sync() does.
    QString finishSync()
    {
        onWorker<void>([held = running]() -> QCoro::Task<> {
            if (held->task) {
                auto task = std::move(*held->task);
                held->task.reset();
                co_await std::move(task);
            }
        });
        settle();
        return running->failure;
    }

    // One sync session run to its end; answers the text of its failure, or "" when it succeeded.
    QString sync()
    {
        const QString failure = onWorker<QString>([]() -> QCoro::Task<QString> {
            DocSyncClient &engine = WriterSync::instance().engine();
            auto syncing = engine.sync(false);
            co_await std::move(syncing);
            co_return failureText(engine.lastSyncException());
        });
        settle();
        return failure;
    }

    static QString failureText(std::exception_ptr error)
    {
        return error ? DocSyncClient::errorText(error) : QString();
    }

    std::int64_t localSequence()
    {
        return onWorker<std::int64_t>([]() -> QCoro::Task<std::int64_t> {
            auto reading = WriterSync::instance().engine().getClientSequence();
            const std::int64_t sequence = co_await std::move(reading);
            co_return sequence;
        });
    }

    // Every row of the synchronised tables, as text: what a failed session must leave unchanged.
    QStringList tables()
    {
        QStringList dump;
        SqliteDatabase &db = WriterDatabaseUi::getWriteDatabase(uid).database();
        for (const char *table : {"document", "book", "book_volume", "book_chapter"}) {
            auto statement
                = db.prepare(QStringLiteral("SELECT * FROM `%1` ORDER BY `id`").arg(QLatin1String(table)));
            while (statement.step()) {
                QStringList row {QLatin1String(table)};
                for (int i = 0; i < statement.columnCount(); ++i)
                    row << statement.columnText(i);
                dump << row.join(QLatin1Char('|'));
            }
        }
        return dump;
    }

    // The documents that still wait for upload.
    int waiting() { return scalar(QStringLiteral("SELECT count(*) FROM document WHERE `change` != 0")); }

    // Files left in the program's cache folder by uploads of the running device.
    QStringList uploadCopies()
    {
        QStringList found;
        const QString cache = current == Device::a ? path("cache") : path("cacheB");
        for (const QFileInfo &entry : QDir(cache).entryInfoList(QDir::Files))
            found << entry.fileName();
        return found;
    }

    // A chapter of the sample book: its document.
    DocumentSpecialClient chapter(const QString &title, const QString &content)
    {
        return create(14, {{"title", title}, {"content", content}});
    }

    QString chapterText(const QString &column, const QString &cid)
    {
        return text(QStringLiteral(
            "SELECT c.`%1` FROM book_chapter c JOIN document d ON d.id = c.id WHERE d.cid = '%2'")
                        .arg(column, cid));
    }

    struct Running
    {
        std::optional<QCoro::Task<>> task;
        QString failure;
    };

    struct Home
    {
        QString dataDir;
        LocalValueStorage store;
        LocalFileStorage files;
        Devices devices;
    };

    FakeCosStore cos;
    FakeSyncService service {cos};
    MemoryAccount account;
    Device current = Device::a;
    QString homeA;
    std::unique_ptr<Home> homeB;
    std::shared_ptr<ManualScheduler> scheduler;
    std::shared_ptr<Running> running = std::make_shared<Running>();

private:
    std::unique_ptr<ApiWrapper> _api;
};
