#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/emergency_level.h"

#include <QList>

#include <functional>
#include <optional>

// Turns every document operation into one status notice (kind, records, local flag) for a single
// listener. The local flag is true for operations of this device's document manager and false for
// changes the engine makes itself (applied packages, finished uploads, resets). A failing listener
// never disturbs the engine.
class DocumentStatusManager
{
public:
    using Listener
        = std::function<void(DocumentStatus status, const QList<DocumentClient> &records, bool local)>;
    class Batch;

    void setListener(Listener listener) { _listener = std::move(listener); }

    // Records stored with change 0 (arriving from another device) are announced as created (-1).
    void onDocumentCreate(QList<DocumentClient> records, bool local, Batch *batch = nullptr);
    // Each record is announced with its modifyChange as its change.
    void onDocumentModify(QList<DocumentClient> records, bool local, Batch *batch = nullptr);
    void onDocumentDelete(QList<DocumentClient> records, bool local, Batch *batch = nullptr);
    // An empty reset notice (account switch, full refresh).
    void onDocumentReset();

    Batch createBatch();

private:
    friend class Batch;
    void notify(DocumentStatus status, const QList<DocumentClient> &records, bool local) const;

    Listener _listener;
};

// The notices of one download run, sent together when the run ends.
class DocumentStatusManager::Batch
{
public:
    explicit Batch(DocumentStatusManager &manager)
        : _manager(&manager)
    { }

    // Sends the created, then the modified, then the deleted records, one notice per kind that has
    // any, each with the local flag false.
    void commit();

private:
    friend class DocumentStatusManager;

    DocumentStatusManager *_manager;
    std::optional<QList<DocumentClient>> _created;
    std::optional<QList<DocumentClient>> _modified;
    std::optional<QList<DocumentClient>> _deleted;
};
