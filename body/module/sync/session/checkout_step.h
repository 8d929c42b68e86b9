#pragma once

#include "proto/checkout_codec.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class DocSyncClient;
class SyncService;

// The heart of a normal sync: tells the sync service the local sequence, downloads and applies the
// packages other devices committed since, and uploads the waiting changes when the service grants
// it, keeping the grant alive meanwhile and giving it back when the step fails.
//
// Before that, documents whose values a package could not rebuild here are repaired from the cloud's
// history (PatchRecovery). A download that leaves such values fails the step (the error 3003) after
// everything else of its packages is in place, and uploads nothing. When the grant went to a package
// kept from an earlier try, the step checks out once more for the changes made since.
class CheckoutStep
{
public:
    CheckoutStep(DocSyncClient &client, SyncService &service);

    QCoro::Task<> checkout();
    // Downloads the packages and applies them in list order. A failed first download (local
    // sequence 0) sets the local sequence, the cloud size and the deleted size back to 0.
    QCoro::Task<> download(std::int64_t localSequence, std::vector<DatResource> resources);
    // Another device's commit notice: its resource text is a URL, or "<zone> <sequence> <size>", or
    // "<sequence> <size>".
    QCoro::Task<> downloadCommit(std::int64_t localSequence, std::int64_t newSequence, QString resource);
    // The document sizes are recounted and the cloud size set to the service's figure.
    QCoro::Task<> downloadInstant(std::int64_t storage);

private:
    // One checkout; answers true when the grant went to a kept package and changes still wait.
    QCoro::Task<bool> checkoutOnce();
    QCoro::Task<> afterGrant(
        std::int64_t localSequence, const CheckoutResult &answer, bool &finished, bool &keptOnly);
    QCoro::Task<> applyAll(std::int64_t localSequence, QStringList files, bool firstDownload);

    DocSyncClient &_client;
    SyncService &_service;
};
