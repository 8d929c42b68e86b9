/*
 * Sends tasks from a real worker thread to the handlers on the UI side and compares each answer,
 * or the text of its failure, with a literal value. Most tests start the bridge, put rows straight
 * into the writer database with SQL, then run a table of cases in which `ask` builds the worker's
 * job and `check` waits for it. One test calls a handler directly with status notices, without a
 * bridge. The remaining ones compare the declared calls with what the handlers offer, and send a
 * batch holding every write step through its codec and back.
 */
#include "data/database/writer/writer_database_ui.h"
#include "module/processor/calls/tool_calls.h"
#include "module/processor/calls/writer_document_basic_dao_calls.h"
#include "module/processor/calls/writer_document_type_dao_calls.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/processor/ui_calls/account_calls.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "module/processor/ui_calls/pusher_calls.h"
#include "tool/device/devices_calls.h"
#include "tool/storage/key_value_calls.h"
#include "tool/tasks/frame_biz_calls.h"
#include "util/message_text.h"

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A task the worker sends to a UI handler; its answer, or its failure as {"failure": message}.
std::function<QCoro::Task<TaskValue>()> ask(
    QString name, QString function, TaskValue params = TaskValue::array())
{
    // The captures live in the closure, not in the coroutine, so the closure has to outlast the
    // awaited answer. `onWorker` sees to that: its `drive` coroutine holds the job as a parameter
    // until the job has finished.
    return [name, function, params]() -> QCoro::Task<TaskValue> {
        try {
            // `current()` is read when the job runs, which is on the worker, and not when the test
            // builds the job.
            auto pending = ProcessWork::current()->executeTask(name, function, params);
            TaskValue answer = co_await std::move(pending);
            co_return answer;
        } catch (const AppException &error) {
            // Turning the failure into a value lets one table hold both answers and failures.
            // Exceptions of another type are not caught here; `onWorker` rethrows them in the
            // test.
            co_return TaskValue {{"failure", error.message().toStdString()}};
        }
    };
}

// Builds the same one-entry map that `ask` returns for a caught failure, so the two compare equal.
TaskValue failure(const char *message)
{
    return TaskValue {{"failure", message}};
}

// Each service's declared functions, by the service's name.
template<typename... Calls> QMap<QString, QStringList> declared()
{
    // Appending with `+=` merges call sets that share a service name into one entry instead of
    // letting the later set replace the earlier one.
    QMap<QString, QStringList> functions;
    ((functions[QString::fromLatin1(Calls::service.value)] += task_call::functionsOf(typename Calls::All {})),
        ...);
    // Sorted so that a comparison doesn't depend on the order of declaration; the offered names
    // have to be sorted as well.
    for (QStringList &names : functions)
        names.sort();
    return functions;
}

} // namespace

// Adds writer databases to the bridge fixture. The bridge itself is not started in `SetUp`,
// because some tests first need to fill in services and others need no worker at all.
class UiHandlersTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: it fills `dataDir`, which the next line passes on.
        BridgeFixture::SetUp();
        // 5 is the uid whose database is open during the tests. Document calls therefore pass 5 as
        // their first argument, and 7 is answered with a failure.
        WriterDatabaseUi::init(dataDir, 5);
    }

    void TearDown() override
    {
        // The base class destroys the bridge first, so the databases are closed only once no
        // worker can send further tasks to the handlers.
        BridgeFixture::TearDown();
        WriterDatabaseUi::closeAll();
    }

    // Runs on the test's own thread and bypasses the bridge, so a row is in place before the next
    // worker call is sent.
    void exec(const QString &sql) { WriterDatabaseUi::db().database().exec(sql); }

    // One call and its expected outcome. `params` is the list of positional arguments, so a single
    // argument is still written as a list: `{1}`.
    struct Case
    {
        const char *name;
        const char *handler;
        const char *function;
        TaskValue params;
        // Either the plain answer or a value made by `failure()`; null stands for a call that
        // returns nothing or finds nothing.
        TaskValue answer;
    };

    void check(const QList<Case> &cases)
    {
        // Cases run one after another against the same database, so a case may rely on rows
        // written by an earlier one. A mismatch doesn't stop the loop, and the case's name tells
        // which one failed.
        for (const Case &c : cases) {
            const TaskValue answer
                = message_text::readable(onWorker<TaskValue>(ask(c.handler, c.function, c.params)));
            EXPECT_EQ(answer, c.answer) << c.name << ": " << answer.dump();
        }
    }
};

TEST_F(UiHandlersTest, BizReadsTheCurrentWriterDatabase)
{
    // Expected value for text that crosses as raw UTF-8 bytes; a binary value never equals a
    // string value, even with the same content.
    const auto utf8 = [](std::string_view text) { return TaskValue::binary({text.begin(), text.end()}); };
    startBridge();
    // Only book 1 (sort 300) counts for the shelf: book 2 (900) is in group 9 and book 3 (800) is
    // in the trash. Both have larger sorts, so counting either by mistake would change the result.
    exec("INSERT INTO `book` (`id`, `groupId`, `writeChapterId`, `name`, `cover`, `intro`, `fee`, `sort`, "
         "`trashedAt`, "
         "`quickInput`, `createdAt`) VALUES (1, 0, 0, '长夜', '', '', 0, 300, 0, '', 1), "
         "(2, 9, 0, '在组里', '', '', 0, 900, 0, '', 1), (3, 0, 0, '回收站', '', '', 0, 800, 5, '', 1)");
    // With 500 against book 1's 300, the group supplies the shelf's largest sort.
    exec("INSERT INTO `book_group` (`id`, `name`, `sort`) VALUES (9, '组', 500)");
    // Sort runs against id here: 21 (100) must come before 20 (200). Volume 22 would come first
    // with 50, but its `trashedAt` is set.
    exec("INSERT INTO `book_volume` (`id`, `bookId`, `name`, `intro`, `sort`, `trashedAt`) VALUES "
         "(20, 1, '第二卷', '', 200, 0), (21, 1, '第一卷', '', 100, 0), (22, 1, '删除的卷', '', 50, 7)");
    // Again sort opposes id, so 31 precedes 30, and trashed chapter 32 would lead if it were not
    // left out. The emoji lies outside the basic plane, which makes it four bytes in UTF-8 and a
    // surrogate pair in a QString.
    exec("INSERT INTO `book_chapter` (`id`, `bookId`, `volumeId`, `title`, `content`, `wordCount`, `sort`, "
         "`trashedAt`, `createdAt`, `updatedAt`, `inputCursor`, `history`) VALUES "
         "(30, 1, 21, '第二章', '乙', 1, 200, 0, 1, 1, -1, ''), (31, 1, 21, '第一章', '甲\U0001F600', 2, "
         "100, 0, 1, 1, -1, ''), "
         "(32, 1, 0, '删掉的', '丙', 1, 50, 9, 1, 1, -1, '')");
    exec("INSERT INTO `book_element` (`id`, `bookId`, `type`, `sort`, `icon`, `name`, `intro`, `group`, "
         "`label`, "
         "`relate`, `page`, `data`, `createdAt`, `updatedAt`) VALUES (40, 1, 2, 0, '', '张三，小张', '', '', "
         "'', '', '', '', 1, 1)");
    check({
        {"a book's id and name", "Biz", "getBookId$NameByBookId", {1}, {{"id", 1}, {"name", "长夜"}}},
        {"no such book", "Biz", "getBookId$NameByBookId", {77}, nullptr},
        {"live volumes by sort", "Biz", "listVolumeId$NameByBookId", {1},
            {{{"id", 21}, {"name", "第一卷"}}, {{"id", 20}, {"name", "第二卷"}}}},
        {"live chapters by sort", "Biz", "listChapterId$VolumeId$Title$ContentByBookId", {1},
            {{{"id", 31}, {"volumeId", 21}, {"title", "第一章"}, {"content", "甲\U0001F600"}},
                {{"id", 30}, {"volumeId", 21}, {"title", "第二章"}, {"content", "乙"}}}},
        {"live chapter ids by sort", "Biz", "listChapterId$VolumeIdByBookId", {1},
            {{{"id", 31}, {"volumeId", 21}}, {{"id", 30}, {"volumeId", 21}}}},
        {"chapter texts of the ids that have a row, as stored", "Biz", "listChapterTitle$ContentByIds",
            TaskValue::array({TaskValue::array({31, 99})}),
            {{{"id", 31}, {"title", utf8("第一章")}, {"content", utf8("甲\U0001F600")}}}},
        {"largest sort of the shelf: live ungrouped books and groups", "Biz", "getBookPlaceMaxSort",
            TaskValue::array(), 500},
        {"every element", "Biz", "listElement", TaskValue::array(),
            {{{"id", 40}, {"bookId", 1}, {"type", 2}, {"name", "张三，小张"}}}},
        {"the stored uid", "Biz", "getUid", TaskValue::array(), 0},
        {"no push state reported yet", "Biz", "SyncManager.isSyncConnected", TaskValue::array(), false},
        {"no sync service yet", "Biz", "SyncApi.token", {{{"zone", "qq"}}}, failure("同步服务不可用")},
        {"a line of the worker's log", "Biz", "log", {"info", "来自工作线程的一行"}, nullptr},
        {"an unknown level", "Biz", "log", {"fatal", "行"}, failure("缺少Log类型")},
        {"a function Biz does not have", "Biz", "getBook", {1}, failure("Biz处理器未找到getBook方法")},
    });
    // Relies on the `log` case above having run; `logText()` flushes the log before reading it.
    EXPECT_TRUE(logText().contains(QStringLiteral("[I] TIME: ")));
    EXPECT_TRUE(logText().contains(QStringLiteral(" 来自工作线程的一行\n")))
        << "written unchanged, without a mark";
    // Both tables have to be emptied: with the group left in place the answer would still be 500
    // instead of 0.
    exec("DELETE FROM `book`");
    exec("DELETE FROM `book_group`");
    check({{"an empty shelf", "Biz", "getBookPlaceMaxSort", TaskValue::array(), 0}});
}

TEST_F(UiHandlersTest, BizAndPusherHandTheirCallsToTheServicesOnceThereAreAny)
{
    // The services must be complete before `startBridge`, which takes them by value; a change made
    // to this object afterwards would not reach the handlers.
    UiHandlerServices services = handlerServices();
    // Shared ownership, because the callbacks are copied into the handlers and the test still
    // reads the list at the end.
    auto calls = std::make_shared<QStringList>();
    services.syncApi = [calls](QString call, TaskValue param) -> QCoro::Task<TaskValue> {
        calls->append(call + QStringLiteral(" ") + QString::fromStdString(param.dump()));
        co_return TaskValue {{"sequence", 3}};
    };
    services.isSyncConnected = [] { return true; };
    auto sent = std::make_shared<QByteArray>();
    services.pusher.sendSyncData
        = [sent](bool toServer, qint64 id, QByteArray bytes, qint64 uid) -> QCoro::Task<void> {
        *sent = QByteArray::number(int(toServer)) + ":" + QByteArray::number(id) + ":"
            + QByteArray::number(uid) + ":" + bytes;
        co_return;
    };
    services.pusher.onlineDeviceCount = [] { return qint64(2); };
    startBridge({}, {}, services);
    // A zero byte would cut a C string short and 0xFF is never valid in UTF-8, so these bytes
    // arrive intact only if they are not treated as text.
    const std::vector<std::uint8_t> bytes {0x00, 0x01, 0xFF, 'z'};
    check({
        {"checkout", "Biz", "SyncApi.checkout", {{{"sequence", 2}}}, {{"sequence", 3}}},
        {"running has no parameter", "Biz", "SyncApi.running", TaskValue::array(), {{"sequence", 3}}},
        {"a call that takes a parameter object", "Biz", "SyncApi.commit", TaskValue::array(),
            failure("可能Biz处理器Handler的SyncApi.commit方法，缺少必要参数")},
        {"push state", "Biz", "SyncManager.isSyncConnected", TaskValue::array(), true},
        {"online devices", "Pusher", "onlineDeviceCount", TaskValue::array(), 2},
        {"bytes cross unchanged", "Pusher", "sendSyncData", {true, 101, TaskValue::binary(bytes), 5},
            nullptr},
        {"bytes must be bytes", "Pusher", "sendSyncData", {true, 101, "text", 5},
            failure("Pusher.sendSyncData 的第3个参数类型错误，应为字节")},
        {"the settings store names no kind", "kv", "setInt", {"n", "12"},
            failure("kv.setInt 的第2个参数类型错误")},
    });
    // `commit` is missing because its call failed for want of a parameter before reaching the
    // service. `running` did reach it, with null as its parameter.
    EXPECT_EQ(*calls, QStringList({R"(checkout {"sequence":2})", "running null"}));
    // Reads as toServer 1, id 101, uid 5, then the bytes. The length 4 is needed because the
    // literal starts with a zero byte. The rejected call with "text" would have overwritten this
    // value had it got through.
    EXPECT_EQ(*sent,
        QByteArray("1:101:5:")
            + QByteArray("\x00\x01\xFF"
                         "z",
                4));
}

TEST_F(UiHandlersTest, PusherWithoutAPushConnection)
{
    // The default services leave the pusher callbacks unset, which is the state these answers
    // describe.
    startBridge();
    check({
        {"no devices known yet", "Pusher", "onlineDeviceCount", TaskValue::array(), -1},
        {"offline", "Pusher", "sendSyncData", {false, 100, TaskValue::binary({1, 2}), 5},
            failure("推送服务离线")},
        {"uid only through onWorkReady", "Tool", "MasterUid", TaskValue::array(),
            failure("Tool处理器未找到MasterUid方法")},
    });
}

TEST_F(UiHandlersTest, DocumentTableHandlersPickTheDatabaseOfTheUid)
{
    startBridge();
    // With `change` 0 this record waits for nothing, so the first cases find the database synced.
    exec("INSERT INTO `document` (`cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, `changed`, "
         "`status`) "
         "VALUES ('c1', 14, 0, '', 0, 0, 4, 0, 0)");
    // Order matters: the sync questions come before `createDocuments`, which adds c2 with `change`
    // -1. Its answer has one entry per document, 2 for c2 and null for the existing c1, and the
    // count after it is 2. Lists such as `["Document", [1]]` use `TaskValue::array` explicitly,
    // since a braced list of pairs that start with a string would become a map.
    check({
        {"synced when nothing waits", "WriterDocumentBasicDao", "queryIsSynced", {5}, true},
        {"nothing to upload", "WriterDocumentBasicDao", "queryIsNeedUpload", {5}, false},
        {"no conflict", "WriterDocumentBasicDao", "queryHasConflicted", {5}, false},
        {"an existing cid is skipped", "WriterDocumentBasicDao", "createDocuments",
            {5,
                {{{"cid", "c2"}, {"type", 14}, {"change", -1}, {"chain", ""}, {"size", 0}, {"conflict", 0},
                     {"level", 4}, {"changed", 0}, {"status", 0}, {"pid", nullptr}},
                    {{"cid", "c1"}, {"type", 14}, {"change", -1}, {"chain", ""}, {"size", 0}, {"conflict", 0},
                        {"level", 4}, {"changed", 0}, {"status", 0}, {"pid", nullptr}}}},
            {2, nullptr}},
        {"counted by type", "WriterDocumentBasicDao", "countDocument", {5, 14}, 2},
        {"another account's database", "WriterDocumentBasicDao", "queryIsSynced", {7},
            failure("无效创作数据库")},
        {"a function the handler does not have", "WriterDocumentBasicDao", "drop", {5},
            failure("WriterDocumentBasicDao处理器未找到drop方法")},
        {"a function the entity handler does not have", "WriterDocumentTypeDao", "listByDocumentIdList",
            {5, {1}}, failure("WriterDocumentTypeDao处理器未找到listByDocumentIdList方法")},
        {"a page must count from 1", "WriterDocumentBasicDao", "queryWaitUpload", {5, 0, 999},
            failure("WriterDocumentBasicDao.queryWaitUpload 的第2个参数类型错误，应为正整数")},
        {"ids of a group's dependents: none", "WriterDocumentTypeDao", "onDelByBookGroupIdList", {5, {1}},
            TaskValue::array()},
        {"dependents of a kind there is none of", "WriterDocumentTypeDao", "dependentIdList",
            {5, TaskValue::array({TaskValue::array({"Document", {1}})})},
            failure("WriterDocumentTypeDao.dependentIdList 的第2个参数类型错误，应为依赖查询列表")},
        {"dependents asked without a kind", "WriterDocumentTypeDao", "dependentIdList",
            {5, TaskValue::array({TaskValue::array({1, {1}})})},
            failure("WriterDocumentTypeDao.dependentIdList 的第2个参数类型错误，应为依赖查询列表")},
        {"rows that are not maps", "WriterDocumentTypeDao", "addChapterList", {5, {1}},
            failure("WriterDocumentTypeDao.addChapterList 的第2个参数类型错误，应为列映射列表")},
        {"a write without its batch", "WriterDocumentTypeDao", "writeDocuments", {5},
            failure("可能WriterDocumentTypeDao处理器Handler的writeDocuments方法，缺少必要参数")},
        {"a batch that is not a map", "WriterDocumentTypeDao", "writeDocuments", {5, {1}},
            failure("无法读取传来的文档写入")},
        {"a step of a kind there is none of", "WriterDocumentTypeDao", "writeDocuments",
            {5, {{"entities", {{{"function", "addChaptreList"}, {"maps", TaskValue::array()}}}}}},
            failure("无法读取传来的写入步骤")},
        {"new documents with a step that changes rows", "WriterDocumentTypeDao", "addDocumentsWithEntities",
            {5,
                {{"createDocuments", TaskValue::array()},
                    {"entities", {{{"function", "setChapterList"}, {"maps", TaskValue::array()}}}}}},
            failure("无法读取传来的写入步骤")},
    });
}

TEST_F(UiHandlersTest, WaitingRecordsArePagedBy999)
{
    startBridge();
    // One transaction around the 2000 inserts; otherwise each would be committed on its own, which
    // is far slower.
    WriterDatabaseUi::db().database().exec("BEGIN");
    for (int i = 0; i < 2000; ++i)
        exec(QStringLiteral(
            "INSERT INTO `document` (`cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, "
            "`changed`, `status`) VALUES ('w%1', 14, -1, '', 0, 0, 4, 0, 0)")
                 .arg(i));
    WriterDatabaseUi::db().database().exec("COMMIT");
    // Pages count from 1, so page 2 of size 999 skips ids 1 to 999 and returns 1000 to 1998,
    // leaving 1999 and 2000 for a third page.
    const TaskValue second
        = onWorker<TaskValue>(ask("WriterDocumentBasicDao", "queryWaitUpload", {5, 2, 999}));
    // Stops the test here on a wrong size, as `front()` and `back()` need a row to read.
    ASSERT_EQ(second.size(), 999u);
    // Rows of one level come by id: the 1000th to the 1998th.
    EXPECT_EQ(second.front()["id"], 1000);
    EXPECT_EQ(second.back()["id"], 1998);
}

TEST_F(UiHandlersTest, ADeletedBookGroupSendsItsBooksBackToTheShelf)
{
    auto handler = writerDocumentTypeDaoHandler();
    QList<qint64> dissolved;
    // Captures the local list by reference, so the callback must not be called after this test
    // ends.
    handler->setDissolve([&dissolved](qint64 groupId) -> QCoro::Task<void> {
        dissolved.append(groupId);
        co_return;
    });
    const auto notice = [](int type, qint64 id) {
        DocumentClient client;
        client.type = type;
        client.id = id;
        return client;
    };
    waitFor(handler->handleDocStatus(DocumentStatus::modify, {notice(11, 1)}));
    EXPECT_TRUE(dissolved.isEmpty()) << "a changed group keeps its books";
    // Type 12 is not a book group, so id 4 is passed over; 3 and 2 are dissolved in the order of
    // the notices, not by id.
    waitFor(handler->handleDocStatus(DocumentStatus::delete_, {notice(11, 3), notice(12, 4), notice(11, 2)}));
    EXPECT_EQ(dissolved, QList<qint64>({3, 2}));
    // Takes the callback off the handler before the list it refers to goes out of scope.
    handler->setDissolve({});
}

TEST_F(UiHandlersTest, EveryDeclaredCallHasItsHandlerAndEveryHandlerItsDeclaration)
{
    startBridge();
    const QMap<QString, QStringList> calls = declared<FrameBizCalls, BizCalls, ToolCalls, PusherCalls,
        KeyValueCalls, AccountCalls, DevicesCalls, WriterDocumentBasicDaoCalls, WriterDocumentTypeDaoCalls>();
    // Nine call sets yield eight names, since two of them declare functions of the same service.
    ASSERT_EQ(calls.size(), 8);
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        const auto handler = std::dynamic_pointer_cast<Handler>(process->endpoint().service(it.key()));
        // Must stop the test on a missing service, or one that is no `Handler`, because the
        // pointer is used right below.
        ASSERT_TRUE(handler) << qPrintable(it.key());
        QStringList offered = handler->functions();
        offered.sort();
        // Equality of the sorted lists catches both a declared function without a handler and an
        // offered one without a declaration.
        EXPECT_EQ(offered, it.value()) << qPrintable(it.key());
    }
}

TEST_F(UiHandlersTest, TheEntityCallsKeepTheirNamesPerKind)
{
    // Spelled out here instead of being derived from the declared kinds, so a renamed kind or
    // function makes the test fail. There are 3 general names and 7 kinds with 5 each, 38 in all.
    QStringList expected {"dependentIdList", "writeDocuments", "addDocumentsWithEntities"};
    for (const char *kind : {"BookGroup", "Book", "Volume", "Chapter", "Outline", "Element", "WriteRecord"}) {
        for (const char *pattern :
            {"listBy%1IdList", "add%1List", "set%1List", "delBy%1IdList", "onDelBy%1IdList"})
            expected << QString::fromLatin1(pattern).arg(QLatin1String(kind));
    }
    expected.sort();
    QStringList names = task_call::functionsOf(WriterDocumentTypeDaoCalls::All {});
    names.sort();
    EXPECT_EQ(names, expected);
}

namespace {

using TypeDaoCalls = WriterDocumentTypeDaoCalls;

// A step is made only of a declared kind: one of another name is no step at all, and new documents
// take only steps that add rows.
static_assert(
    !std::is_constructible_v<TypeDaoCalls::WriteStep, TypeDaoCalls::AddRows<TypeDaoCalls::Entity<"Chaptr">>>);
static_assert(!std::is_constructible_v<TypeDaoCalls::AddStep, TypeDaoCalls::SetRows<TypeDaoCalls::Chapter>>);
// Three forms of step (add rows, set rows, delete by ids) for each of seven kinds, 21 in all;
// adding a kind means updating these counts.
static_assert(std::variant_size_v<TypeDaoCalls::WriteStep> == 3 * 7);
static_assert(std::variant_size_v<TypeDaoCalls::AddStep> == 7);

// Makes a step of the variant's I-th type whose content is derived from I, so that two steps
// swapped on the way would be noticed.
template<std::size_t I> TypeDaoCalls::WriteStep stepAt()
{
    using Step = std::variant_alternative_t<I, TypeDaoCalls::WriteStep>;
    // Row steps are told from id steps by their `maps` member. Step 3 carries the row `{"id": 3}`
    // with `firstDownload` false, step 4 has it true, and step 15 carries just the id 15.
    if constexpr (requires { Step::maps; })
        return Step {TaskValue::array({{{"id", I}}}), I % 2 == 0};
    else
        return Step {{std::int64_t(I)}};
}

// The pack expands in index order, so the position in the vector equals the step's index in the
// variant.
template<std::size_t... I> std::vector<TypeDaoCalls::WriteStep> everyStep(std::index_sequence<I...>)
{
    return {stepAt<I>()...};
}

// The rows or ids a step carries, as they cross.
TaskValue stepValues(const TypeDaoCalls::WriteStep &step)
{
    return std::visit(
        [](const auto &one) -> TaskValue {
            if constexpr (requires { one.maps; })
                return TaskValue {{"maps", one.maps.value()}, {"firstDownload", one.firstDownload}};
            else
                return TaskValue {{"ids", TaskValue(one.ids.size() == 1 ? one.ids[0] : -1)}};
        },
        step);
}

} // namespace

// Every step crosses as its kind's declared call ("add<X>List", "set<X>List", "delBy<X>IdList", in
// the kinds' order) and is read back as the same step with the same rows or ids, in order.
TEST_F(UiHandlersTest, EveryWriteStepCrossesAsItsKindsCall)
{
    std::vector<TypeDaoCalls::WriteStep> steps
        = everyStep(std::make_index_sequence<std::variant_size_v<TypeDaoCalls::WriteStep>> {});
    QStringList expected;
    for (const char *pattern : {"add%1List", "set%1List", "delBy%1IdList"}) {
        for (const QString &kind : TypeDaoCalls::Kinds::names())
            expected << QString::fromLatin1(pattern).arg(kind);
    }
    // Recorded now because the steps are moved into the batch below.
    std::vector<TaskValue> values;
    for (const TypeDaoCalls::WriteStep &step : steps)
        values.push_back(stepValues(step));
    TypeDaoCalls::WriteBatch batch;
    batch.deleteDocuments = {9};
    batch.entities = std::move(steps);
    // Wrapped in an array because the reader takes a parameter by its position, here 0.
    const TaskValue crossed
        = TaskValue::array({TaskCodec<TypeDaoCalls::WriteBatch>::encode(std::move(batch))});
    QStringList functions;
    for (const TaskValue &step : crossed[0]["entities"])
        functions << QString::fromStdString(step["function"].get<std::string>());
    EXPECT_EQ(functions, expected);

    const TypeDaoCalls::WriteBatch read = TaskCodec<TypeDaoCalls::WriteBatch>::read(
        TaskParams(QStringLiteral("WriterDocumentTypeDao"), QStringLiteral("writeDocuments"), crossed), 0);
    // Checked first, since the loop indexes `read.entities` by the size of `values`.
    ASSERT_EQ(read.entities.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(expected.value(qsizetype(i)).toStdString());
        // The values alone can't tell adding from setting, as both carry rows; the variant index
        // settles both the form and the kind.
        EXPECT_EQ(read.entities[i].index(), i);
        EXPECT_EQ(stepValues(read.entities[i]), values[i]);
    }
    EXPECT_EQ(read.deleteDocuments, QList<std::int64_t>({9}));
    // Never set on the batch, yet it is read back as an empty list and not as null.
    EXPECT_EQ(read.createDocuments.value(), TaskValue::array());
}
