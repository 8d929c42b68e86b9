/*
 * Runs the worker's sync tasks through the process bridge and checks what they leave in the
 * engine, the request log, the status notices, the tables and the attribute folders. A call goes
 * from the UI thread to the worker by function name and parameter array; the engine's state is
 * then read back by a coroutine on the worker. Notices arrive on their own, so a test settles
 * before it counts them. The last test holds the engine lock while the account changes, to check
 * that a waiting operation alters neither account.
 */
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/sync/fixture/engine_fixture.h"

#include <gtest/gtest.h>

class WorkerSyncRootTest : public EngineFixture
{
protected:
    // A copy of the engine's values, taken on the worker so that checks compare plain data instead
    // of touching the engine from the test thread.
    struct EngineState
    {
        qint64 user = -1;
        bool stopped = false;
        std::optional<qint64> overwrite;
        bool compress = false;
    };

    EngineState engineState()
    {
        return onWorker<EngineState>([]() -> QCoro::Task<EngineState> {
            DocSyncClient &engine = WriterSync::instance().engine();
            co_return EngineState {engine.context().userId, engine.isShutdown(),
                engine.allowOverwriteSequence(), engine.needCompress()};
        });
    }

    // Joins the level of the newest request with a mark for showError, so one string comparison
    // checks both; with no request it gives a text that matches no level.
    QString lastRequest()
    {
        const auto asked = requests();
        if (asked.isEmpty())
            return QStringLiteral("<none>");
        return toString(asked.last().level) + (asked.last().showError ? QStringLiteral(" shown") : QString());
    }
};

TEST_F(WorkerSyncRootTest, TheEngineFollowsTheAccountAcrossSwitches)
{
    EXPECT_EQ(engineState().user, uid);
    EXPECT_FALSE(engineState().stopped);
    for (const char *folder : {"dat", "attr", "diff", "conflict"})
        EXPECT_TRUE(QFileInfo(documentDir() + "/" + folder).isDir()) << folder;

    waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({7, false})));
    EXPECT_EQ(engineState().user, 7);
    EXPECT_FALSE(engineState().stopped);
    EXPECT_TRUE(QFileInfo(dataDir + "/document/7/attr").isDir());
    // The login's answer doesn't promise that the reset notice has arrived, so it needs its own
    // wait.
    settle();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].status, DocumentStatus::reset);
    EXPECT_TRUE(notices[0].records.isEmpty());
    EXPECT_FALSE(notices[0].local);

    waitFor(process->executeTask("MasterExecutor", "onAccountLogout"));
    EXPECT_EQ(engineState().user, 0);
    EXPECT_TRUE(engineState().stopped);
    // The guest counts as synced without a look at any table, and has no folders of its own.
    EXPECT_EQ(call("hasSynced"), true);
    EXPECT_FALSE(QFileInfo::exists(dataDir + "/document/0"));

    waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({uid, false})));
    EXPECT_EQ(engineState().user, uid);
    EXPECT_EQ(create(12).change, -1);
}

TEST_F(WorkerSyncRootTest, SyncCallsReachTheDriverAtTheirLevels)
{
    struct Case
    {
        const char *function;
        TaskValue params;
        QString request;
    };
    // The rows run in order on one engine and their effects add up: the overwrite number and the
    // compress flag set along the way are checked after the loop. For sync, true as the first
    // parameter gives the fate level, and true as the second adds the mark for shown errors.
    const Case cases[] = {
        {"sync", TaskValue::array({false, true}), "EmergencyLevel._immediate shown"},
        {"sync", TaskValue::array({true, false}), "EmergencyLevel.fate"},
        {"checkout", TaskValue::array({true}), "EmergencyLevel._immediateCheckout shown"},
        {"uploadAllowOverwrite", TaskValue::array({12}), "EmergencyLevel._immediate shown"},
        {"optimizeCloudSpace", TaskValue::array(), "EmergencyLevel._immediateCheckout"},
        {"resetCheckout", TaskValue::array({uid}), "EmergencyLevel._immediateCheckout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        call(c.function, c.params);
        EXPECT_EQ(lastRequest(), c.request);
    }
    // Still 12 after the two commands that followed it, so neither a compaction nor a new checkout
    // clears the number.
    EXPECT_EQ(engineState().overwrite, 12);
    EXPECT_TRUE(engineState().compress);
    EXPECT_EQ(store.optBool(QStringLiteral("compress:5"), false), true);
    settle();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].status, DocumentStatus::reset);
}

TEST_F(WorkerSyncRootTest, ManualSyncAndCloudFigures)
{
    EXPECT_EQ(call("isManualSync"), false);
    call("setManualSync", TaskValue::array({true}));
    EXPECT_EQ(call("isManualSync"), true);
    create(12);
    // Counted after the create, so that a request made by the create itself isn't taken for the
    // one that the switch makes.
    const qsizetype before = requests().size();
    // Switching it off with changes waiting asks for an instant sync.
    call("setManualSync", TaskValue::array({false}));
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_EQ(lastRequest(), "EmergencyLevel._immediate");
    // A stored size below zero must come out as 0: -40 goes in and usageSize is 0, while the
    // sequence, 9, is passed on as stored.
    waitFor(store.setInt(QStringLiteral("cloudSize:5"), -40));
    waitFor(store.setInt(QStringLiteral("sequence:5"), 9));
    const CloudStat stat = message::toCloudStat(call("getCloudStat"));
    EXPECT_EQ(stat.usageSize, 0);
    EXPECT_EQ(call("getCloudSequence"), 9);
    call("refreshDocument");
    settle();
    EXPECT_EQ(notices.last().status, DocumentStatus::reset);
}

TEST_F(WorkerSyncRootTest, UnknownFunctionsAndMissingParametersAreRefusedByName)
{
    EXPECT_EQ(
        failure("snapshot", TaskValue::array({"x", nullptr, nullptr, true})), "sync执行器未找到snapshot方法");
    EXPECT_EQ(failure("sync", TaskValue::array({true})), "可能sync执行器Executor的sync方法，缺少必要参数");
    // This text isn't pinned, just the same on both runs. Two successes would also agree, so the
    // next check rules out the no-failure text.
    EXPECT_EQ(failure("forceIntactSync", TaskValue::array({"一"})),
        failure("forceIntactSync", TaskValue::array({"一"})));
    EXPECT_NE(failure("forceIntactSync", TaskValue::array({"一"})), "<no failure>");
    // Here the attributes and the level are both unreadable, yet the message is about the
    // attributes, so they are checked first. The call below has good attributes, and then the
    // level's message appears.
    EXPECT_EQ(failure("createDocument", TaskValue::array({TaskValue::array({{{"type", 14}}}), "soon"})),
        "无法读取传来的文档属性");
    EXPECT_EQ(failure("createDocument", TaskValue::array({values(12), "soon"})), "无法读取传来的同步级别");
    EXPECT_EQ(rows("document"), 0);
}

TEST_F(WorkerSyncRootTest, DeletedGroupsReachTheTableHandlerOnTheUiThread)
{
    QList<qint64> dissolved;
    writerDocumentTypeDaoHandler()->setDissolve([&dissolved](qint64 id) -> QCoro::Task<void> {
        dissolved.append(id);
        co_return;
    });
    // Of the two records only the one of type 11 reaches the handler; the other is deleted in the
    // same call to show that its id isn't passed on.
    const DocumentSpecialClient group = create(11);
    const DocumentSpecialClient book = create(12);
    call("deleteDocuments", TaskValue::array({TaskValue::array({group.id, book.id}), nullptr}));
    settle();
    // The callback holds a reference to the local list, so it must be unset before this test
    // returns.
    writerDocumentTypeDaoHandler()->setDissolve({});
    EXPECT_EQ(dissolved, QList<qint64>({group.id}));
}

TEST_F(WorkerSyncRootTest, ASessionWithoutTheSyncServiceFailsInsteadOfSucceeding)
{
    onWorker<void>([]() -> QCoro::Task<> {
        auto syncing = WriterSync::instance().engine().sync(false);
        co_await std::move(syncing);
    });
    settle();
    EXPECT_EQ(listened, QStringList({"onSyncStart", "onSyncFail 同步异常 同步服务不可用", "onSyncFinish"}));
    EXPECT_TRUE(onWorker<bool>([]() -> QCoro::Task<bool> {
        co_return WriterSync::instance().engine().lastSyncException() != nullptr;
    }));
}

// A document operation asked for before an account switch is refused when it gets the engine lock
// after the switch; it never reads from one account's tables and writes into the other's. The UI
// thread switches its database first and then tells the worker, as a login does; the operation
// waits meanwhile for the engine lock that a session holds.
TEST_F(WorkerSyncRootTest, AnOperationWaitingDuringAnAccountSwitchStaysWithItsAccount)
{
    constexpr qint64 other = 7;
    auto login = [this](qint64 user) {
        WriterDatabaseUi::init(dataDir, user);
        waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({user, false})));
    };
    // Reads the first column of the first row from the given account's database. It leaves the UI
    // thread on that account while the worker stays where it was, so a login is needed before the
    // next operation.
    auto on = [this](qint64 user, const QString &sql) {
        WriterDatabaseUi::init(dataDir, user);
        auto statement = WriterDatabaseUi::db().database().prepare(sql);
        return statement.step() ? statement.columnText(0) : QStringLiteral("<none>");
    };
    // The guard is shared because it is taken in one worker call and released in another, and the
    // lock must stay held between them.
    auto session = std::make_shared<EngineLock::Guard>();
    auto holdLock = [this, session] {
        onWorker<void>([session]() -> QCoro::Task<> {
            auto locking = WriterSync::instance().engine().lock().lock();
            *session = co_await std::move(locking);
        });
    };
    auto releaseLock = [this, session] {
        onWorker<void>([session]() -> QCoro::Task<> {
            session->release();
            co_return;
        });
    };
    const QString history = path("history.bin");
    writeFile(history, "五的历史");
    const DocumentSpecialClient mine = create(14, {{"title", "五的章"}});
    login(other);
    const DocumentSpecialClient theirs = create(14, {{"title", "七的章"}});
    // Both chapters need the same id: an operation of account 5 run on account 7's tables would
    // then hit a real row and be seen, instead of failing for want of one.
    ASSERT_EQ(theirs.id, mine.id);
    const QString otherAttr = dataDir + QStringLiteral("/document/%1/attr").arg(other);
    struct Case
    {
        const char *name;
        const char *function;
        TaskValue params;
        // What account 5 shows: unchanged.
        QString query;
    };
    const Case cases[] = {
        {"modify", "modifyDocument",
            TaskValue::array({message::fromClient(mine), some(14, {{"title", "五改"}}), nullptr}),
            QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(mine.id)},
        {"create", "createDocument",
            TaskValue::array({values(14, {{"title", "五的新章"}, {"history", file(history)}}), nullptr}),
            "SELECT count(*) FROM book_chapter"},
        {"delete", "deleteDocument", TaskValue::array({mine.id, nullptr}),
            QStringLiteral("SELECT count(*) FROM document WHERE id = %1").arg(mine.id)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row before leaves the worker on account 7, so each row has to log in again.
        login(uid);
        const QString before = on(uid, c.query);
        const QStringList filesBefore = filesBelow(attrDir());
        holdLock();
        // Not waited for here: it can't end while the lock is held, and this thread is the one
        // that has it released.
        auto operating = process->executeTask(QStringLiteral("sync"), c.function, c.params);
        // The account changes while the operation is still queued, so it was asked for under
        // account 5 and gets the lock under account 7.
        login(other);
        releaseLock();
        QString outcome = QStringLiteral("<no failure>");
        try {
            waitFor(std::move(operating));
        } catch (const AppException &error) {
            outcome = error.message();
        }
        EXPECT_EQ(outcome, "账号已切换，文档操作已取消");
        // Account 7 is untouched: its rows and its folder.
        EXPECT_EQ(on(other, "SELECT count(*) FROM document"), "1");
        EXPECT_EQ(on(other, "SELECT count(*) FROM book_chapter"), "1");
        EXPECT_EQ(on(other, QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(theirs.id)),
            "七的章");
        EXPECT_EQ(
            on(other, QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(theirs.id)), "0");
        EXPECT_EQ(filesBelow(otherAttr), QStringList());
        // Account 5 has nothing of it either.
        EXPECT_EQ(on(uid, c.query), before);
        // The create row brings a history file, so a copy left in the folder by the cancelled
        // create would show up here.
        EXPECT_EQ(filesBelow(attrDir()), filesBefore);
    }
}
