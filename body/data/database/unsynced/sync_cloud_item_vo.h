#pragma once

#include <QString>

// One line of the list of what still waits to go to the cloud. `type` is the document type the
// line stands for (11 group, 12 book, 13 volume, 14 chapter, 15 outline, 16 element, 21 write
// record); `id` is the document id of the row shown, 0 for the fixed lines; `conflict` is the
// chapter's conflict mask (chapters only).
struct SyncCloudItemVo
{
    int type = 0;
    qint64 id = 0;
    QString name;
    QString detail;
    qint64 conflict = 0;

    bool operator==(const SyncCloudItemVo &other) const = default;
};
