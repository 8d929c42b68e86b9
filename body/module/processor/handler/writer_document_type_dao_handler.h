#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/emergency_level.h"
#include "module/processor/handler.h"

#include <functional>
#include <memory>

// "WriterDocumentTypeDao" (WriterDocumentTypeDaoCalls): the rows of the seven entity tables of the
// writer database of the call's uid, for the worker's sync engine. "writeDocuments" applies the
// document rows and entity steps of one engine operation in one transaction;
// "addDocumentsWithEntities" does so for new documents alone, making their rows one at a time.
//
// It also hears the engine's status notices (handleDocStatus): a deleted book group sends its books
// back to the shelf.
class WriterDocumentTypeDaoHandler : public Handler
{
public:
    // Moves the books of a dissolved group to the shelf.
    using Dissolve = std::function<QCoro::Task<void>(qint64 groupId)>;
    // Empties the daily writing statistics of the uid.
    using ClearStatistics = std::function<void(qint64 uid)>;

    WriterDocumentTypeDaoHandler();

    // For every deleted book group, one after another, the dissolve step; other notices do nothing.
    QCoro::Task<> handleDocStatus(DocumentStatus status, QList<DocumentClient> documents);

    void setDissolve(Dissolve dissolve) { _dissolve = std::move(dissolve); }
    void setClearStatistics(ClearStatistics clear) { _clearStatistics = std::move(clear); }

    // Empties the box "calendar_<uid>" of the key-value store.
    static void clearDayStatistics(qint64 uid);

    // The uid's statistics emptied through the installed step, or clearDayStatistics.
    void clearStatistics(qint64 uid) const;

private:
    Dissolve _dissolve;
    ClearStatistics _clearStatistics;
};

// The process-wide handler the bridge registers and the sync manager tells of status notices.
const std::shared_ptr<WriterDocumentTypeDaoHandler> &writerDocumentTypeDaoHandler();

// The receiver of the engine's "status:" event: reads [status, records, local flag] and hands status
// and records to the process-wide handler's handleDocStatus without waiting; its failure is logged.
void receiveDocStatusEvent(const TaskValue &params);
