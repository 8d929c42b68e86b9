#pragma once

#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/book_group_manager.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"

#include <QCoreApplication>

#include <functional>

// The local guest's clock, moved by the test.
class ManualClock : public AppClock
{
public:
    qint64 now = 1'700'000'000'000;

    qint64 nowMs() const override { return now; }
    QDateTime localNow() const override { return QDateTime::fromMSecsSinceEpoch(now); }
};

// A real worker with the sync engine behind the sync manager, over a writer database of the test's
// own (account 5): the managers' calls travel the whole way and come back as rows.
class BookStoreFixture : public BridgeFixture
{
protected:
    static constexpr qint64 uid = 5;
    static constexpr qint64 day = 24LL * 60 * 60 * 1000;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        openStores(home());
    }

    // The stores, the worker and the sync manager over `root` (where openIn put the folders).
    void openStores(const QString &root)
    {
        // The program's settings (the chapter-name format is read there).
        const QString settings = QDir(root).filePath("settings");
        QDir().mkpath(settings);
        waitFor(kv().preInit(settings));
        waitFor(store.setInt(QStringLiteral("MasterUid"), uid));
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);
        startBridge();
        SyncManager::init(*process);
        // As the program does: a deleted group sends its books to the shelf.
        writerDocumentTypeDaoHandler()->setDissolve(
            [](qint64 groupId) { return bookGroupManager().onDissolve(groupId); });
    }

    void TearDown() override
    {
        writerDocumentTypeDaoHandler()->setDissolve({});
        BridgeFixture::TearDown();
        WriterDatabaseUi::closeAll();
    }

    // The failure text of a manager call, or "<no failure>".
    template<typename T> QString failure(QCoro::Task<T> task)
    {
        try {
            (void)waitFor(std::move(task));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    SqliteDatabase &db() { return WriterDatabaseUi::db().database(); }

    qint64 scalar(const QString &sql)
    {
        auto statement = db().prepare(sql);
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    // Every document row's change counter, to see that nothing was written.
    QString changedCounters()
    {
        auto statement
            = db().prepare(QStringLiteral("SELECT group_concat(`id` || ':' || `changed`) FROM `document`"));
        return statement.step() ? statement.columnText(0) : QString();
    }

    ManualClock clock;
};
