/*
 * Brings a list of packages onto disk and answers their file paths. Each resource is first
 * described as a target file with a source and an expected size; inline bytes are written during
 * that step, the others become jobs for a batcher. The jobs share one counted state, whose promise
 * is finished by the last success or the first failure. The caller waits on that promise, then
 * checks every file's size before returning.
 */
#include "module/sync/cloud/dat_downloader.h"

#include "module/sync/batcher/future_batcher.h"
#include "module/sync/cloud/zone_qq.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QSaveFile>
#include <QThread>

#include <optional>

namespace {

// The counters and the outcome of one download call, decided once.
struct FetchState
{
    // Bytes expected over all packages; the sum is complete before the first job starts.
    qint64 total = 0;
    // Bytes accounted for so far, including packages that needed no transfer.
    qint64 done = 0;
    int finished = 0;
    int count = 0;
    DatDownloader::Progress progress;
    QPromise<void> outcome;
    std::optional<QString> failure;
    // Guards the promise: the first outcome stands, and results of transfers still running
    // afterwards are ignored.
    bool decided = false;

    void report() const
    {
        if (progress)
            progress(total, done);
    }
    void succeed()
    {
        if (decided)
            return;
        decided = true;
        outcome.finish();
    }
    void fail(const QString &message)
    {
        if (decided)
            return;
        decided = true;
        failure = message;
        outcome.finish();
    }
};

// A URL text as messages and log lines show it: the address without its query (which may hold a
// token), then the rest of the text.
QString shownUrl(const QString &text)
{
    // For example "h/a?t=1 500" is shown as "h/a 500"; the cut stops at the first space, so the
    // size survives.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    QString address = space < 0 ? text : text.left(space);
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    if (query >= 0)
        address.truncate(query);
    return space < 0 ? address : address + text.mid(space);
}

// One transfer of the package into its file: the store's object is checked against the checksums the
// store names for it, an address against the store's checksum when its answer names one.
QCoro::Task<std::optional<QString>> transfer(
    DatFileInfo info, DatDownloader::Setup setup, StorageHttp::Progress onProgress)
{
    if (info.source == QLatin1String("qq")) {
        // The local pointer keeps the zone alive while its download is suspended. Failures on this
        // path arrive as exceptions, not as a returned text.
        const std::shared_ptr<ZoneQq> zone = setup.zoneQq();
        auto fetching = zone->download(info.sequence, info.file, onProgress, true, info.size);
        co_await std::move(fetching);
        co_return std::nullopt;
    }
    auto fetching = setup.http->getToFile(
        QUrl(info.source), {}, info.file, info.size, onProgress, StorageHttp::Check::storeChecksum);
    const StorageHttp::Answer answer = co_await std::move(fetching);
    // Only 200 counts as success. A returned text ends the whole download without another try.
    if (answer.status != 200)
        co_return answer.statusMessage.isEmpty() ? QStringLiteral("下载失败") : answer.statusMessage;
    co_return std::nullopt;
}

QCoro::Task<> fetchOne(std::shared_ptr<FetchState> state, DatFileInfo info, DatDownloader::Setup setup)
{
    // Jobs still queued when another package has failed leave without starting a transfer. They
    // need not be counted, since the outcome is already set.
    if (state->decided)
        co_return;
    // Inline bytes were written by describe, and a file that is already complete is not fetched
    // again; both count in full at once.
    if (info.source == QLatin1String("self") || info.checkFileComplete()) {
        state->done += info.size;
        state->report();
    } else {
        // A try that fails its check starts again from 0; progress moves on only past what this
        // file reported before.
        auto reported = std::make_shared<qint64>(0);
        StorageHttp::Progress onProgress = [state, reported](qint64 received, qint64) {
            // If a first try reached 60 bytes and failed its check, the second adds nothing until
            // it passes 60; at 80 it adds 20, so the shared count does not run backwards or count
            // bytes twice.
            if (received <= *reported)
                return;
            state->done += received - *reported;
            *reported = received;
            state->report();
        };
        std::optional<QString> failure;
        for (int attempt = 1;; ++attempt) {
            bool again = false;
            try {
                auto fetching = transfer(info, setup, onProgress);
                const std::optional<QString> refused = co_await std::move(fetching);
                if (refused) {
                    state->fail(*refused);
                    co_return;
                }
            } catch (const StorageHttp::TooLong &) {
                // An answer longer than announced is not tried again.
                failure = QStringLiteral("数据下载失败 ") + info.resource;
            } catch (const StorageHttp::DigestMismatch &) {
                logError(QStringLiteral("资源校验失败 resource:%1 file:%2 第%3次")
                             .arg(info.resource, info.file)
                             .arg(attempt),
                    true);
                // Only a failed checksum is worth another try, up to the limit and only while no
                // other package has ended the download.
                if (attempt < StorageHttp::digestAttempts && !state->decided)
                    again = true;
                else
                    failure = QStringLiteral("数据下载失败 ") + info.resource;
            } catch (const std::exception &error) {
                logError(QStringLiteral("资源下载出错 resource:%1 file:%2\n%3")
                             .arg(info.resource, info.file, QString::fromUtf8(error.what())),
                    true);
                failure = QString::fromUtf8(error.what());
            }
            if (!again)
                break;
        }
        if (failure) {
            state->fail(*failure);
            co_return;
        }
    }
    // Failed packages return before this point, so the count is reached only when each one
    // succeeded. The plain counter suffices because the batcher runs its jobs on one thread's
    // event loop.
    if (++state->finished == state->count)
        state->succeed();
}

} // namespace

DatFileInfo DatDownloader::describe(const DatResource &resource, const Setup &setup)
{
    DatFileInfo info;
    info.sequence = resource.sequence();
    info.file = setup.makeDatFile(QString::number(info.sequence));
    switch (resource.source_case()) {
    case DatResource::kData: {
        const std::string &bytes = resource.data();
        // QSaveFile puts the file under its name only on commit, so a failed write leaves no
        // partial package there.
        QSaveFile file(info.file);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
            throw AppException(QStringLiteral("无法写入文件：") + file.errorString());
        info.source = QStringLiteral("self");
        info.size = qint64(bytes.size());
        info.resource = QStringLiteral("self %1 %2").arg(info.sequence).arg(info.size);
        break;
    }
    case DatResource::kLink: {
        const QString zone = QString::fromStdString(resource.link().zone());
        // An empty zone means the default store; any other name than that store's is refused
        // below, after the resource text has been set.
        info.source = zone.isEmpty() ? QStringLiteral("qq") : zone;
        info.size = qint64(resource.link().filesize());
        info.resource = QStringLiteral("%1 %2 %3").arg(info.source).arg(info.sequence).arg(info.size);
        if (info.source != QLatin1String("qq"))
            throw AppException(QStringLiteral("不支持存储区:") + info.source);
        break;
    }
    case DatResource::kUrl: {
        const QString text = QString::fromStdString(resource.url());
        // The text must be exactly an address and a size, as in "h/a 500". With one part or three,
        // sized stays false and the resource is refused; a size of 0 is accepted.
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        info.resource = shownUrl(text);
        bool sized = false;
        info.size = parts.size() == 2 ? parts[1].toLongLong(&sized) : 0;
        if (!sized || info.size < 0)
            throw AppException(QStringLiteral("无效资源:") + info.resource);
        info.source = parts[0];
        // Only an address the program may talk to: HTTPS, or HTTP to a loopback host.
        if (!StorageHttp::isSecureOrLoopback(QUrl(info.source, QUrl::StrictMode)))
            throw AppException(QStringLiteral("下载地址必须使用HTTPS"));
        break;
    }
    default:
        // A kind of source unknown to this build is parsed as no source set and ends here, hence
        // the request to upgrade.
        throw AppException(QStringLiteral("APP版本过低，请升级到最新版本"));
    }
    return info;
}

QCoro::Task<QStringList> DatDownloader::download(
    Setup setup, std::vector<DatResource> resources, Progress progress)
{
    std::vector<DatFileInfo> infos;
    // All resources are described before any transfer starts, so an invalid one fails the call
    // early; inline packages ahead of it have been written by then.
    for (const DatResource &resource : resources)
        infos.push_back(describe(resource, setup));

    auto state = std::make_shared<FetchState>();
    state->progress = std::move(progress);
    state->count = int(infos.size());
    // The promise is started and its future taken before the jobs are added, because a job may
    // finish during addAll.
    state->outcome.start();
    const QFuture<void> outcome = state->outcome.future();
    std::vector<FutureBatcher::Job> jobs;
    for (const DatFileInfo &info : infos) {
        state->total += info.size;
        // Each job holds its own copies and a share of the state, so transfers still running after
        // an early failure do not depend on this call.
        jobs.push_back([state, info, setup] { return fetchOne(state, info, setup); });
    }
    // The first report gives 0 of the full total. For an empty list both are 0, which the progress
    // callback must be able to take.
    state->report();
    // With no jobs nothing else would finish the promise, and the wait below would not end.
    if (infos.empty())
        state->succeed();
    FutureBatcher batcher(
        setup.maximum > 0 ? setup.maximum : FutureBatcher::transferMaximum(QThread::idealThreadCount()));
    batcher.addAll(std::move(jobs));
    // Resumes at the first failure too, without waiting for the transfers that are still running.
    co_await outcome;
    if (state->failure)
        throw AppException(*state->failure);

    QStringList files;
    for (const DatFileInfo &info : infos) {
        const QFileInfo file(info.file);
        // A last check against the announced size, for inline and already complete files as well.
        // A wrong file is removed so that a later call does not find it.
        if (!file.exists() || file.size() != info.size) {
            QFile::remove(info.file);
            throw AppException(QStringLiteral("数据下载失败 ") + info.resource);
        }
        // The paths follow the order of the resources, not the order in which the transfers ended.
        files.append(info.file);
    }
    co_return files;
}
