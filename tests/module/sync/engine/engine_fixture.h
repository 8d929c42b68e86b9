/*
 * Drives the sync engine through worker tasks and lets a test check the outcome from several
 * sides: the task's answer, the events it raised, the database rows and the files on disk.
 * Attribute lists are built from the UI thread's marks, sent with `call`, and the answers are
 * turned back into records with the same marks. `notices` and `listened` fill up as events arrive,
 * so `settle` has to run before a test reads them. SQL helpers work on the UI side's own
 * connection and bypass the worker.
 */
#pragma once

#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/po/file_value.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/fixture/writer_sample_rows.h"
#include "module/processor/process_event.h"
#include "module/sync/document/document_message.h"
#include "module/sync/error/doc_sync_exception.h"
#include "module/write/sync/work/recording_sync_cloud.h"
#include "module/write/sync/work/writer_sync.h"
#include "module/write/sync/writer_document_types.h"
#include "util/message_text.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <optional>

namespace message = document_message;

// The program's worker with its sync root set up for account 5 (its writer database open on the UI
// side), and the UI side's "sync" calls made as the sync manager makes them. Every "status:" and
// "listener:" event is kept.
class EngineFixture : public BridgeFixture
{
protected:
    static constexpr qint64 uid = 5;

    // The account id is stored and the databases are opened before the bridge starts, so the
    // account is already in place when the worker begins. The base goes first because it provides
    // `store` and `dataDir`.
    void SetUp() override
    {
        BridgeFixture::SetUp();
        waitFor(store.setInt(QStringLiteral("MasterUid"), uid));
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);
        startBridge({}, [this](ProcessUi &ui) {
            ui.registerEvent(QStringLiteral("status:test"),
                [this](const TaskValue &params) { notices.append(message::toStatusNotice(params)); });
            // Flattens one event into a line that tests can compare as text. Strings are added
            // without quotes and other values as their JSON text, so the parts "onWaitOther" and
            // true become "onWaitOther true".
            ui.registerEvent(QStringLiteral("listener:"), [this](const TaskValue &params) {
                QStringList parts;
                for (const TaskValue &part : message_text::readable(params))
                    parts << (part.is_string() ? QString::fromStdString(part.get<std::string>())
                                               : QString::fromStdString(part.dump()));
                listened.append(parts.join(QLatin1Char(' ')));
            });
        });
    }

    void TearDown() override
    {
        // The base is taken down first, so the databases opened in SetUp stay open until it has
        // finished.
        BridgeFixture::TearDown();
        WriterDatabaseUi::closeAll();
    }

    // GoogleTest runs this once for each suite, and several suites in one process may derive from
    // this fixture, so the marks are set up only when they are not there yet.
    static void SetUpTestSuite()
    {
        // The UI thread's marks, for the values it sends.
        if (!uiMarksReady())
            WriterDocumentTypes::init();
    }

    static bool uiMarksReady();

    // One "sync" task as the sync manager sends it.
    TaskValue call(const QString &function, TaskValue params = TaskValue::array())
    {
        // A failing task surfaces here as a thrown exception, which `failure` relies on to get its
        // text.
        return waitFor(process->executeTask(QStringLiteral("sync"), function, std::move(params)));
    }

    // The failure text of a "sync" task, or "<no failure>".
    QString failure(const QString &function, TaskValue params = TaskValue::array())
    {
        // Only an AppException is turned into text; any other exception still leaves this method
        // and fails the test.
        try {
            call(function, std::move(params));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    // A value of the type's attribute `key`, made with the UI thread's mark.
    static TaskValue value(int type, const QString &key, const QVariant &content)
    {
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
            if (mark->key() == key)
                return message::fromAttr(*mark->documentAttr(content));
        }
        // A fatal assertion needs a void function, so this records a failure and goes on with a
        // null value. The test is marked as failed even if the later steps pass.
        ADD_FAILURE() << "no attribute " << key.toStdString();
        return nullptr;
    }

    // Fixes the variant's type to 64 bits, where a plain literal would give an int variant.
    static QVariant n(qint64 number) { return QVariant::fromValue(number); }
    static QVariant file(const QString &path) { return QVariant::fromValue(FileValue {path}); }

    // Every attribute of a type: the sample row, with `values` taking precedence.
    static TaskValue values(int type, QVariantMap given = {})
    {
        // `given` is this method's own copy, so the sample can fill its gaps without touching the
        // caller's map. A key present in both keeps the caller's value.
        const QVariantMap sample = sampleRow(type);
        for (auto it = sample.begin(); it != sample.end(); ++it) {
            if (!given.contains(it.key()))
                given.insert(it.key(), it.value());
        }
        TaskValue list = TaskValue::array();
        // The order of the list comes from the marks, not from the map. An attribute found in
        // neither the sample nor `given` is built from an invalid QVariant, and a key without a
        // mark is silently ignored.
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type))
            list.push_back(message::fromAttr(*mark->documentAttr(given.value(mark->key()))));
        return list;
    }

    // Only the given attributes of a type (a change).
    static TaskValue some(int type, QVariantMap given)
    {
        // A key that matches no mark is dropped without a failure, so a misspelt key gives a
        // shorter list. A key given with an empty variant is still sent, since only its presence
        // is tested.
        TaskValue list = TaskValue::array();
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
            if (given.contains(mark->key()))
                list.push_back(message::fromAttr(*mark->documentAttr(given.value(mark->key()))));
        }
        return list;
    }

    // Creates one document at the level and answers it.
    DocumentSpecialClient create(int type, QVariantMap given = {}, const char *level = nullptr)
    {
        // Without a level a null is sent in its place, so the task still gets two parameters.
        const TaskValue answer = call(QStringLiteral("createDocument"),
            TaskValue::array({values(type, given), level ? TaskValue(level) : TaskValue()}));
        return message::toSpecialClient(answer, WriterDocumentTypes::markOf);
    }

    DocumentSpecialClient modify(
        const DocumentClient &record, int type, QVariantMap given, const char *level = nullptr)
    {
        // The record goes along whole as the state to change, while the attribute list holds just
        // the changed ones, in contrast to `create`, which sends the full set.
        const TaskValue answer = call(QStringLiteral("modifyDocument"),
            TaskValue::array(
                {message::fromClient(record), some(type, given), level ? TaskValue(level) : TaskValue()}));
        return message::toSpecialClient(answer, WriterDocumentTypes::markOf);
    }

    std::optional<DocumentClient> stored(qint64 id)
    {
        const TaskValue answer = call(QStringLiteral("getDocumentClient"), TaskValue::array({id}));
        if (answer.is_null())
            return std::nullopt;
        return message::toClient(answer);
    }

    // Answers the first column of the first row, or -1 when there is no row, so a count of 0 and
    // an empty result stay distinct.
    int scalar(const QString &sql)
    {
        auto statement = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(sql);
        return statement.step() ? statement.columnInt(0) : -1;
    }

    // No row gives a null QString, which compares equal to an empty text; use `rows` or `scalar`
    // where the difference matters.
    QString text(const QString &sql)
    {
        auto statement = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(sql);
        return statement.step() ? statement.columnText(0) : QString();
    }

    // Changes rows without going through a sync task, for states that a test wants to set up
    // directly.
    void exec(const QString &sql) { WriterDatabaseUi::getWriteDatabase(uid).database().exec(sql); }

    int rows(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM `%1`").arg(QLatin1String(table)));
    }

    // The user's sync folder and its attribute folder.
    QString documentDir() const { return dataDir + QStringLiteral("/document/%1").arg(uid); }
    // For account 5 this is dataDir/document/5/attr.
    QString attrDir() const { return documentDir() + QStringLiteral("/attr"); }

    // Every file below the folder, relative to it, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList found;
        QDir root(folder);
        // A std::function is used because the lambda has to call itself by name. Folders are
        // walked but not listed, so an empty folder leaves no trace in the result.
        const std::function<void(const QString &)> walk = [&](const QString &path) {
            for (const QFileInfo &entry :
                QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (entry.isDir())
                    walk(entry.absoluteFilePath());
                else
                    found << root.relativeFilePath(entry.absoluteFilePath());
            }
        };
        walk(folder);
        // Directory order is not something to compare against, so the paths are sorted for a fixed
        // expected list.
        found.sort();
        return found;
    }

    // Missing parent folders are made and an existing file is overwritten. A failed open ends only
    // this helper; the calling test carries on, marked as failed.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile in(path);
        // The marker text keeps a file that cannot be opened apart from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // The sync requests the recording driver received so far.
    QList<RecordingSyncCloud::Request> requests()
    {
        // The list is read on the worker, where the sync objects are used, and handed back by
        // value. Without a recording driver it is empty.
        return onWorker<QList<RecordingSyncCloud::Request>>(
            []() -> QCoro::Task<QList<RecordingSyncCloud::Request>> {
                RecordingSyncCloud *cloud = WriterSync::instance().recordingCloud();
                co_return cloud ? cloud->requests() : QList<RecordingSyncCloud::Request>();
            });
    }

    // Lets the events the worker has posted so far arrive.
    void settle()
    {
        // The empty job is a round trip to the worker: its answer comes back behind the events
        // posted before it.
        onWorker<void>([]() -> QCoro::Task<> { co_return; });
    }

    static QVariantMap sampleRow(int type) { return writerSampleRow(type); }

    // Both lists grow through the whole test, so clear them before checking a later part on its
    // own.
    QList<message::StatusNotice> notices;
    QStringList listened;
};

// Looks up one type as a probe: an AppException from the lookup is taken to mean that the marks of
// this thread are not set up.
inline bool EngineFixture::uiMarksReady()
{
    try {
        WriterDocumentTypes::marksOf(14);
        return true;
    } catch (const AppException &) {
        return false;
    }
}
