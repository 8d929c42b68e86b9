#pragma once

#include "module/processor/process_work.h"
#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/manager/sync_manager.h"

// The program's worker and engine for account 5, with the sync manager bound to that bridge.
class SyncManagerFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        SyncManager::init(*process);
    }

    // Every attribute of a type as values the UI thread makes: the sample row, `given` first.
    static QList<DocumentAttrPtr> attrs(int type, QVariantMap given = {})
    {
        const QVariantMap sample = sampleRow(type);
        QList<DocumentAttrPtr> list;
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type))
            list.append(mark->documentAttr(
                given.contains(mark->key()) ? given.value(mark->key()) : sample.value(mark->key())));
        return list;
    }

    // Only the given attributes of a type.
    static QList<DocumentAttrPtr> changes(int type, QVariantMap given)
    {
        QList<DocumentAttrPtr> list;
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
            if (given.contains(mark->key()))
                list.append(mark->documentAttr(given.value(mark->key())));
        }
        return list;
    }

    // The value of attribute `key` among the values.
    static QVariant valueOf(const QList<DocumentAttrPtr> &values, const QString &key)
    {
        for (const DocumentAttrPtr &value : values) {
            if (value->mark()->key() == key)
                return value->value();
        }
        return QStringLiteral("<absent>");
    }

    // The failure of a job as "<code> <message>" for sync errors, the message for others, or
    // "<no failure>".
    template<typename T> static QString failureOf(QCoro::Task<T> job)
    {
        try {
            waitFor(std::move(job));
        } catch (const DocSyncException &error) {
            return QStringLiteral("%1 %2").arg(error.error()).arg(error.message());
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Posts a status notice from the worker as the engine posts one, and lets it arrive.
    void post(DocumentStatus status, QList<DocumentClient> records, bool local)
    {
        const TaskValue params = message::fromStatusNotice({status, std::move(records), local});
        onWorker<void>([params]() -> QCoro::Task<> {
            ProcessWork::current()->notifyEvent(Event::docStatus(), params);
            co_return;
        });
    }

    SyncManager &manager = syncManager();
};
