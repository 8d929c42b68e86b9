#pragma once

#include "module/sync/session/kept_package.h"
#include "proto/commit_result.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>

class DocSyncClient;
class SyncService;

// Packs every document waiting for upload into the package of the granted sequence, puts it into
// object storage, commits it and marks the documents synced. Until the commit nothing reaches the
// document table, so a failure leaves every change waiting for the next try; the package and its
// staged diff copies are removed and the folder "dat" is cleaned in every case.
//
// The store never replaces an object. The package is kept (KeptPackage) from before its upload until
// its sequence is settled: when the service grants that sequence again, what goes up is that package
// as it was, so that it can be committed even though the author wrote on meanwhile; the newer
// changes follow under the next grant.
class UploadStep
{
public:
    static constexpr int kind = 2;

    UploadStep(DocSyncClient &client, SyncService &service);

    // The refusal of a package that cannot be made now ("不满足上传条件", with a reason after it
    // for a compaction): the grant is given back and the session goes on.
    static QString nothingToUpload() { return QStringLiteral("不满足上传条件"); }
    static bool isNothingToUpload(std::exception_ptr failure);

    // Gives the upload grant back to the service; a failure of that is only logged, the session's
    // own failure goes on.
    static QCoro::Task<> giveBack(DocSyncClient &client, SyncService &service);

    // Puts the package file into the zone as the object of the sequence and answers its key. An
    // object of other bytes already there fails the upload with ObjectTaken, and the kept package,
    // which can never be committed under that sequence now, is dropped.
    static QCoro::Task<QString> store(
        DocSyncClient &client, QString zone, std::int64_t sequence, QString file);

    // Stores the kept package and commits it under its sequence, announcing the commit as `kind`.
    // With `askResource` the commit asks for a resource to tell the other devices, when another may
    // be online. A refusal of the service raises its exception.
    static QCoro::Task<CommitResult> commitPackage(DocSyncClient &client, SyncService &service, int kind,
        QString zone, KeptPackage kept, bool askResource);
    // Whether another device of the account may be online: more than one, or no count.
    static QCoro::Task<bool> othersMayListen(DocSyncClient &client);
    // Tells the other devices of the commit; a commit whose notice fails is still a commit.
    static QCoro::Task<> announce(DocSyncClient &client, std::int64_t sequence, QString resource);

    // Fails with "不满足上传条件" when no document waits for upload and no package is kept for the
    // sequence. Answers true when what was committed is a package kept from an earlier try: the
    // changes made since still wait, for the next grant.
    QCoro::Task<bool> upload(std::int64_t applySequence, QString zone);

private:
    QCoro::Task<bool> uploadAndCommit(std::int64_t applySequence, QString zone);
    // Commits the kept package as it is; it then comes back as this device's own package, as a
    // checkout would bring it.
    QCoro::Task<> commitKept(KeptPackage kept, QString zone, bool announceStart);

    DocSyncClient &_client;
    SyncService &_service;
};
