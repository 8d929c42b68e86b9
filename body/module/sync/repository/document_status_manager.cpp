/*
 * Prepares the records of a document operation and either tells the listener at once or collects
 * them in a Batch. The create and modify paths work on their own copy of the list, so the adjusted
 * change values reach the listener but not the caller's records. A Batch keeps one list per kind
 * and a plain pointer to its manager, so the manager must outlive it.
 */
#include "module/sync/repository/document_status_manager.h"

namespace {

// The list is made on first use, so a kind that never occurred stays without a value and commit
// skips it.
void append(std::optional<QList<DocumentClient>> &list, const QList<DocumentClient> &records)
{
    if (!list)
        list.emplace();
    list->append(records);
}

} // namespace

void DocumentStatusManager::onDocumentCreate(QList<DocumentClient> records, bool local, Batch *batch)
{
    if (records.isEmpty())
        return;
    for (DocumentClient &record : records) {
        if (record.change == 0)
            record.change = -1;
    }
    // The local flag is not kept in a batch: commit announces its records with false, whatever was
    // passed here.
    if (batch)
        append(batch->_created, records);
    else
        notify(DocumentStatus::create, records, local);
}

void DocumentStatusManager::onDocumentModify(QList<DocumentClient> records, bool local, Batch *batch)
{
    if (records.isEmpty())
        return;
    // A record without a modifyChange keeps the change it came with.
    for (DocumentClient &record : records) {
        if (record.modifyChange)
            record.change = *record.modifyChange;
    }
    if (batch)
        append(batch->_modified, records);
    else
        notify(DocumentStatus::modify, records, local);
}

// An empty list is not filtered here: without a batch it is still announced, while in a batch
// commit leaves it out.
void DocumentStatusManager::onDocumentDelete(QList<DocumentClient> records, bool local, Batch *batch)
{
    if (batch)
        append(batch->_deleted, records);
    else
        notify(DocumentStatus::delete_, records, local);
}

void DocumentStatusManager::onDocumentReset()
{
    notify(DocumentStatus::reset, {}, false);
}

DocumentStatusManager::Batch DocumentStatusManager::createBatch()
{
    return Batch(*this);
}

void DocumentStatusManager::notify(
    DocumentStatus status, const QList<DocumentClient> &records, bool local) const
{
    if (!_listener)
        return;
    try {
        _listener(status, records, local);
    } catch (...) {
        // The operation is done; a listener's failure does not undo or fail it.
    }
}

// The lists are not emptied after sending, so a second commit would announce the same records
// again.
void DocumentStatusManager::Batch::commit()
{
    if (_created && !_created->isEmpty())
        _manager->notify(DocumentStatus::create, *_created, false);
    if (_modified && !_modified->isEmpty())
        _manager->notify(DocumentStatus::modify, *_modified, false);
    if (_deleted && !_deleted->isEmpty())
        _manager->notify(DocumentStatus::delete_, *_deleted, false);
}
