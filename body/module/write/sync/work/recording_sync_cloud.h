#pragma once

#include "module/sync/sync_cloud_handler.h"

#include <QList>

// The cloud driver while the program has no sync service: it keeps each request (the latest 256)
// and how many came of each level, and starts no session.
class RecordingSyncCloud : public SyncCloudHandler
{
public:
    struct Request
    {
        EmergencyLevel level = EmergencyLevel::normal;
        bool showError = false;
    };

    static constexpr qsizetype kept = 256;

    void run(EmergencyLevel level, bool showError) override;

    const QList<Request> &requests() const { return _requests; }
    qint64 count() const { return _count; }
    qint64 count(EmergencyLevel level) const;

private:
    QList<Request> _requests;
    qint64 _count = 0;
    qint64 _byLevel[8] = {};
};
