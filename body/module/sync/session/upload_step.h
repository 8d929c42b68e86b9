#pragma once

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

    // Fails with "不满足上传条件" when no document waits for upload.
    QCoro::Task<> upload(std::int64_t applySequence, QString zone);

private:
    QCoro::Task<> uploadAndCommit(std::int64_t applySequence, QString zone);

    DocSyncClient &_client;
    SyncService &_service;
};
