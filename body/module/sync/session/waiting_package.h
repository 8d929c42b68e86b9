#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/file/dat_encoder.h"

#include <QCoroTask>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DocSyncClient;

// The documents waiting for upload packed into one change package under a sequence, page by page
// (999 a page) under the engine lock. The records change only in memory: nothing reaches the
// document table before the package is committed. A document waiting for its repair is left out.
class WaitingPackage
{
public:
    WaitingPackage(DocSyncClient &client, std::int64_t sequence);
    ~WaitingPackage();
    WaitingPackage(const WaitingPackage &) = delete;
    WaitingPackage &operator=(const WaitingPackage &) = delete;

    // Encodes every waiting document; `startKind` is the upload kind announced at the first page.
    // Ends early (stopped() true) when the engine is stopped. A refused value fails with
    // ValidateException. `starting` runs once, when the package is known to have something to send.
    QCoro::Task<> encode(
        int startKind, std::optional<qint64> sizeLimit = std::nullopt, std::function<void()> starting = {});
    // Finishes the package file; the commit values are known afterwards.
    void finish();
    // Deletes the package and clears its staged diff copies.
    void discard();

    bool stopped() const { return _stopped; }
    bool isEmpty() const { return !_encoder; }
    // How many waiting documents were left out because they wait for their repair.
    int heldBack() const { return _heldBack; }
    QString filePath() const;
    // The bytes of the documents: the length before the delete region, less the deleted documents'
    // sizes and the header.
    std::int64_t size() const;
    std::int64_t fileSize() const;

    // After the commit: deleted records go to the trash log and leave the document table; uploaded
    // records are written (an edit made meanwhile stays pending); one modify notice; the staged diff
    // copies become the base copies.
    QCoro::Task<> commit();

private:
    // A value a package could not rebuild here (status flag 1) that would go as a patch: made against
    // a base copy the other devices do not share, it would spread the damage. It waits for the repair
    // that takes the cloud's value as its base (or for the author to send it whole).
    bool waitsForRepair(const DocumentClient &record, const QString &diffPath) const;

    DocSyncClient &_client;
    std::int64_t _sequence;
    std::unique_ptr<DatEncoder> _encoder;
    QList<DocumentClient> _uploaded;
    QList<DocumentClient> _deleted;
    bool _stopped = false;
    int _heldBack = 0;
};
