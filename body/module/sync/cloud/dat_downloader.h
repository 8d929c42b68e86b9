#pragma once

#include "module/sync/cloud/dat_file_info.h"
#include "module/sync/cloud/storage_http.h"
#include "proto/checkout_codec.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ZoneQq;

// Fetches the packages a checkout names into the folder "dat", in parallel, and hands back their
// files in the order of the list once every one is there with its announced length. Inline packages
// are written at once, links come from their zone, URLs (HTTPS, or HTTP to a loopback host) by GET.
// A fetched package must match the checksums its answer names (an object of the store: its CRC-64
// and its ETag's MD5; an address: the store's CRC-64 when the answer names one, else the length
// alone); one that does not is fetched again, a few times, and then fails like a package of the wrong
// length. Only checked files reach the folder, so a file left complete by an earlier attempt is not
// fetched again. Runs on the worker thread.
class DatDownloader
{
public:
    // (total bytes of all packages, bytes done).
    using Progress = std::function<void(qint64 total, qint64 done)>;

    struct Setup
    {
        StorageHttp *http = nullptr;
        std::function<std::shared_ptr<ZoneQq>()> zoneQq;
        // The file of a name in the folder "dat".
        std::function<QString(const QString &name)> makeDatFile;
        // Transfers at once; 0: twice the processors, at least 10.
        int maximum = 0;
    };

    // Fails with the first failure of a fetch, with "数据下载失败 <resource>" for a file missing or
    // of another length afterwards, and with "APP版本过低，请升级到最新版本" for a package of no kind
    // this program knows.
    static QCoro::Task<QStringList> download(
        Setup setup, std::vector<DatResource> resources, Progress progress);

    // The package described (inline bytes are written to their file here).
    static DatFileInfo describe(const DatResource &resource, const Setup &setup);
};
