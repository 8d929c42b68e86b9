#pragma once

#include <QCoroTask>

class DocSyncClient;
class SyncService;

// Replaces the account's cloud history with one whole package of the next sequence: every document
// with all its values, plus the trash log, uploaded and committed as intact. A library with waiting
// changes, conflicts or a document waiting for its repair, or a checkout that has packages to download first,
// ends it quietly with the compaction flag left on; only a committed compaction switches the flag off. Like
// an upload, the whole package is kept from before its upload until its sequence is settled (KeptPackage), so
// that a refused commit does not leave the store holding a package that nothing can commit any more.
class CompressStep
{
public:
    static constexpr int kind = 3;

    CompressStep(DocSyncClient &client, SyncService &service);

    QCoro::Task<> compress();

private:
    QCoro::Task<> build(class DatEncoder &encoder);
    QCoro::Task<> uploadAndCommit(std::int64_t sequence, QString path, std::int64_t size);

    DocSyncClient &_client;
    SyncService &_service;
};
