#pragma once

#include <QCoroTask>

class DocSyncClient;
class SyncService;

// Repairs the documents of which a package brought a value this device could not rebuild (a patch
// that did not fit the base copy here; RepairList). Their values are taken whole from the cloud's
// history: the packages up to the local sequence are fetched again and replayed for these documents
// alone in a scratch folder, from the whole values of their creation (or of a compaction) through
// every patch. The value found replaces the stale one and becomes the base copy that the other
// devices share, so later patches fit again; where the author changed that value here meanwhile,
// this device's text stays and the cloud's waits as the conflict copy. The status flag 1 goes.
// A document whose value cannot be had from the history (or not now) stays listed and flagged, and
// the session does not end as a success (DocSyncClient::noteValuesNotApplied); the rest of the
// session runs all the same.
class PatchRecovery
{
public:
    PatchRecovery(DocSyncClient &client, SyncService &service);

    QCoro::Task<> run();

private:
    // Answers how many listed documents are still to repair.
    QCoro::Task<int> repair();

    DocSyncClient &_client;
    SyncService &_service;
};
