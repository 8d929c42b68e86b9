/*
 * Checks the typed calls that both threads share: which arguments a caller may pass, how these
 * become the positional list on the wire, and how the executor reads them and the caller decodes
 * the answer. No bridge is started; encodeArgs(), readArgs() and decodeResult() are called
 * directly, and executors are made on the spot. The argument rules are static_asserts, so breaking
 * one stops the build and not a test. The document attributes used as samples need the writer's
 * types, which the fixture initialises before its suite's first test.
 */
#include "module/account/executor/master_executor.h"
#include "module/book/import/executor/book_im_export_executor.h"
#include "module/processor/calls/im_export_calls.h"
#include "module/processor/calls/master_calls.h"
#include "module/processor/calls/sync_calls.h"
#include "module/processor/executor/sync_executor.h"
#include "module/processor/process_ui.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "module/sync/document/document_message.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/writer_document_types.h"
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "util/app_exception.h"
#include "util/message_text.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

namespace message = document_message;

// What a caller may send: exactly the arguments of the call, checked when it is compiled.
template<typename C, typename... A>
concept CallerCanSend = requires(ProcessUi &bridge, A... args)
{
    // Never run, only checked for validity: a call that does not fit makes the concept false
    // instead of breaking the build, which is what lets the asserts below state that something
    // must not compile.
    bridge.call<C>(args...);
};

static_assert(CallerCanSend<SyncCalls::CountDocument, int, bool>);
static_assert(!CallerCanSend<SyncCalls::CountDocument, int>, "a missing argument");
static_assert(!CallerCanSend<SyncCalls::CountDocument, int, bool, bool>, "an argument too many");
static_assert(!CallerCanSend<SyncCalls::CreateEditableAttrFile, std::int64_t>, "a wrong type");
static_assert(!CallerCanSend<MasterCalls::OnAccountLogin, QString, bool>, "a wrong type");
// A document's level is optional, and a caller may say so with std::nullopt itself.
static_assert(CallerCanSend<SyncCalls::DeleteDocument, std::int64_t, std::nullopt_t>);

// Needs the initialised document types, so it may be called from within a test or a case's
// function, but not while globals are being set up.
QList<DocumentAttrPtr> bookValues(const QString &name)
{
    return {DocBook::markName()->documentAttr(QVariant(name)),
        DocBook::markSort()->documentAttr(QVariant(qint64(300)))};
}

DocumentClient storedRecord()
{
    DocumentClient record;
    record.id = 41;
    record.cid = QStringLiteral("c-41");
    record.type = 12;
    record.changed = 3;
    return record;
}

class TaskCallTest : public ::testing::Test
{
protected:
    // Runs once for this suite and once more for the wire suite derived from it, so ensureInit()
    // has to bear being called again.
    static void SetUpTestSuite() { WriterDocumentTypes::ensureInit(); }
};

// The lists the callers built by hand before the calls were declared: the message between the
// threads is unchanged.
struct WireCase
{
    const char *name;
    // Made when the case runs: the writer's document types are initialised by then.
    TaskValue (*sent)();
    // Built by hand, without encodeArgs(), so an error in the encoder cannot appear on both sides
    // and cancel itself out.
    TaskValue (*expected)();
};

class TaskCallWireTest
    : public TaskCallTest
    , public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(TaskCallWireTest, ArgumentsCrossAsThePositionalListOfBefore)
{
    EXPECT_EQ(message_text::readable(GetParam().sent()), message_text::readable(GetParam().expected()));
}

QByteArray pushBody()
{
    // The length is given because the first byte is zero; without it QByteArray would stop there
    // and be empty. Two bytes and the four letters of "push" make 6.
    return QByteArray("\x00\x01push", 6);
}

// Holds nothing but names and pointers to functions: the lambdas capture nothing and so convert to
// plain pointers. When this table is initialised, no document type is touched yet.
const WireCase wireCases[] = {
    {"modifyDocument",
        [] {
            return task_call::encodeArgs<SyncCalls::ModifyDocument>(
                {storedRecord(), bookValues(QStringLiteral("长夜")), EmergencyLevel::writer});
        },
        [] {
            // The level crosses as its name, "writer", and not as the enum's number.
            return TaskValue::array({message::fromClient(storedRecord()),
                message::fromAttrs(bookValues(QStringLiteral("长夜"))), "writer"});
        }},
    {"createDocuments without level",
        [] {
            // Two documents, the second without any attributes: it must stay in the list as an
            // empty list, or the answers could no longer be matched to the documents by position.
            return task_call::encodeArgs<SyncCalls::CreateDocuments>(
                {{bookValues(QStringLiteral("甲")), {}}, std::nullopt});
        },
        [] {
            return TaskValue::array(
                {TaskValue::array({message::fromAttrs(bookValues(QStringLiteral("甲"))), TaskValue::array()}),
                    nullptr});
        }},
    {"deleteDocuments",
        [] {
            return task_call::encodeArgs<SyncCalls::DeleteDocuments>({{3, 4}, std::nullopt});
        },
        [] {
            // The ids form one nested list, so the call still has two parameters, the second being
            // null for the level left out.
            return TaskValue::array({TaskValue::array({3, 4}), nullptr});
        }},
    {"snapshot without name or uid",
        [] {
            return task_call::encodeArgs<SyncCalls::Snapshot>(
                {QStringLiteral("/备份"), std::nullopt, std::nullopt, true});
        },
        [] {
            // Each missing value keeps its place as null. Were they dropped, true would move from
            // the fourth place to the second and be read as the name.
            return TaskValue::array({message_text::from(QStringLiteral("/备份")), nullptr, nullptr, true});
        }},
    {"snapshot with name and uid",
        [] {
            return task_call::encodeArgs<SyncCalls::Snapshot>(
                {QStringLiteral("/b"), QStringLiteral("n"), 9, false});
        },
        [] {
            return TaskValue::array({message_text::from(QStringLiteral("/b")),
                message_text::from(QStringLiteral("n")), 9, false});
        }},
    {"countDocument",
        [] {
            return task_call::encodeArgs<SyncCalls::CountDocument>({12, true});
        },
        [] {
            return TaskValue::array({12, true});
        }},
    {"removeStatusFlag",
        [] {
            return task_call::encodeArgs<SyncCalls::RemoveStatusFlag>({7, statusPatchFailed});
        },
        [] {
            // Unlike the level above, the flag crosses as a number: statusPatchFailed is 1.
            return TaskValue::array({7, 1});
        }},
    {"handleSyncData",
        [] {
            return task_call::encodeArgs<SyncCalls::HandleSyncData>({101, pushBody()});
        },
        [] {
            // Bytes travel as a binary value and not as text, so the leading zero and the 1
            // survive as they are.
            return TaskValue::array({101, TaskValue::binary({0, 1, 'p', 'u', 's', 'h'})});
        }},
    {"isSyncing", [] { return task_call::encodeArgs<SyncCalls::IsSyncing>({}); },
        [] { return TaskValue::array(); }},
    {"onAccountLogin",
        [] {
            return task_call::encodeArgs<MasterCalls::OnAccountLogin>({12, false});
        },
        [] {
            return TaskValue::array({12, false});
        }},
    {"exportBookToTxt",
        [] {
            return task_call::encodeArgs<ImExportCalls::ExportBookToTxt>({5, QStringLiteral("书")});
        },
        [] {
            return TaskValue::array({5, message_text::from(QStringLiteral("书"))});
        }},
};

INSTANTIATE_TEST_SUITE_P(Calls, TaskCallWireTest, ::testing::ValuesIn(wireCases), testkit::CaseName());

TEST_F(TaskCallTest, ExecutorReadsWhatTheCallerSent)
{
    // Goes the whole way, encoded as by the caller and read as by the executor. The level is left
    // out to show that the null on the wire becomes an empty optional again.
    const SyncCalls::ModifyDocument::Args sent {
        storedRecord(), bookValues(QStringLiteral("长夜")), std::nullopt};
    const TaskValue list = task_call::encodeArgs<SyncCalls::ModifyDocument>(sent);
    const auto [record, values, level]
        = task_call::readArgs<SyncCalls::ModifyDocument>(TaskParams("sync", "modifyDocument", list));
    EXPECT_EQ(record.id, 41);
    EXPECT_EQ(record.cid, QStringLiteral("c-41"));
    // ASSERT, since at(0) below must not be reached with an empty list.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0)->value().toString(), QStringLiteral("长夜"));
    EXPECT_FALSE(level.has_value());
}

TEST_F(TaskCallTest, ParametersAreCheckedWhereTheyAreRead)
{
    // An absent trailing level is the engine's default, as a null one is.
    const auto [id, level] = task_call::readArgs<SyncCalls::DeleteDocument>(
        TaskParams("sync", "deleteDocument", TaskValue::array({5})));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(level.has_value());
    // The text "yes" stands where a bool belongs. The message counts parameters from one, so index
    // 1 is told as 第2个, and it names the executor, the function and the expected type.
    try {
        task_call::readArgs<SyncCalls::CountDocument>(
            TaskParams("sync", "countDocument", TaskValue::array({12, "yes"})));
        ADD_FAILURE();
    } catch (const TaskParameterTypeError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("sync.countDocument 的第2个参数类型错误，应为布尔值"));
    }
    // An empty list where a parameter is required is a different error from a wrong type, and has
    // its own exception.
    EXPECT_THROW(task_call::readArgs<SyncCalls::Recover>(TaskParams("sync", "recover", TaskValue::array())),
        MissingTaskParameter);
}

TEST_F(TaskCallTest, AnswersAreDecodedAsDeclared)
{
    // Null is the answer for "no such document" and becomes an empty optional, not a record with
    // default values.
    EXPECT_FALSE(task_call::decodeResult<SyncCalls::GetDocumentClient::Result>(nullptr).has_value());
    const std::optional<DocumentClient> found
        = task_call::decodeResult<SyncCalls::GetDocumentClient::Result>(message::fromClient(storedRecord()));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->changed, 3);
    // The list mixes a text made by message_text::from() with a plain string; both forms have to
    // decode to the same kind of QString.
    EXPECT_EQ(task_call::decodeResult<ImExportCalls::ImportBook::Result>(
                  TaskValue::array({message_text::from(QStringLiteral("长夜")), "plain"})),
        (QStringList {QStringLiteral("长夜"), QStringLiteral("plain")}));
}

// A chapter's texts cross as bytes: a row that brings another kind is the bridge's type error, not a
// JSON library's exception.
TEST_F(TaskCallTest, AChapterBodyOfAnotherKindIsRefused)
{
    const TaskValue good = task_codec::encode(ChapterBody {7, QByteArray("卷"), QByteArray("正文")});
    EXPECT_EQ(task_codec::decode<ChapterBody>(good).content, QByteArray("正文"));
    // A copy of a valid row with one field replaced, so the refusal can only come from "content".
    // The decode before it shows that the untouched row is accepted.
    TaskValue number = good;
    number["content"] = 12;
    try {
        task_codec::decode<ChapterBody>(number);
        FAIL() << "a number where bytes belong was taken";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("传来的值类型错误"));
    }
}

QStringList sortedFunctions(const Executor &executor)
{
    // Sorted here, as the expected lists are, so the order in which an executor registers its
    // functions does not matter.
    QStringList functions = executor.functions();
    functions.sort();
    return functions;
}

TEST_F(TaskCallTest, EveryDeclaredFunctionHasItsHandler)
{
    // The comparison is for the full list: a function that is added, renamed or dropped in the
    // executor fails here until this list follows.
    QStringList sync {"isManualSync", "setManualSync", "sync", "checkout", "handleSyncData", "isSyncing",
        "getCloudSequence", "getCloudStat", "optimizeCloudSpace", "uploadAllowOverwrite", "resetDocumentSize",
        "cleanUnEntity", "hasSynced", "hasConflicted", "findConflict", "getConflictData", "resolveConflict",
        "getDocumentClient", "getDocumentClients", "createDocument", "createDocuments",
        "createEditableAttrFile", "modifyDocument", "modifyDocuments", "deleteDocument", "deleteDocuments",
        "refreshDocument", "countDocument", "forceIntactSync", "removeStatusFlag", "resetCheckout",
        "snapshot", "recover"};
    sync.sort();
    EXPECT_EQ(sortedFunctions(SyncExecutor()), sync);
    QStringList master {"onAccountLogin", "onAccountLogout", "onTokenInvalid"};
    EXPECT_EQ(sortedFunctions(MasterExecutor([](qint64) {}, [] {})), master);
    QStringList imExport {"exportBookToTxt", "importBook", "importChapter", "importText"};
    EXPECT_EQ(
        sortedFunctions(BookImExportExecutor([] { return QString(); }, [] { return QString(); })), imExport);
}

TEST_F(TaskCallTest, UnknownFunctionIsNamedByItsExecutor)
{
    SyncExecutor executor;
    try {
        // execute() is called without any bridge. The failure comes out of the awaited task, and
        // its text carries the executor's own name, "sync", next to the unknown function.
        waitFor(executor.execute(QStringLiteral("wipeAll"), TaskValue::array()));
        ADD_FAILURE();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("sync执行器未找到wipeAll方法"));
    }
}

} // namespace
