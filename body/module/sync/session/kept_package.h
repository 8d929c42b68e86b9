#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

class DocSyncClient;

// The package this device handed to the object store under a sequence whose commit it has not seen
// taken: refused, lost on its way, or never sent. The store never replaces an object, so these
// bytes are the only package that can still be committed under that sequence; they are kept in the
// folder "commit" with the values of their commit until the sequence is settled (the service took
// it, or the store holds another package there). At most one is kept.
class KeptPackage
{
public:
    std::int64_t sequence = 0;
    QString file;
    // The commit's size (the bytes of the documents) and whether it is a whole package.
    std::int64_t size = 0;
    bool intact = false;

    std::int64_t fileSize() const;

    // The package kept in the folder, if any; anything half written is removed.
    static std::optional<KeptPackage> find(const QString &folder);
    // Keeps a copy of the package `file` of `sequence`, in place of whatever was kept.
    static KeptPackage keep(
        const QString &folder, const QString &file, std::int64_t sequence, std::int64_t size, bool intact);
    // Removes the kept package whose sequence is at or below `reached` (any, without it).
    static void drop(const QString &folder, std::optional<std::int64_t> reached = std::nullopt);

    // This device holds the cloud's sequence `reached`: the package in doubt at or below it is
    // settled (DocSyncClient::settlePendingCommit) and no longer kept.
    static QCoro::Task<> settle(DocSyncClient &client, std::int64_t reached);
};
