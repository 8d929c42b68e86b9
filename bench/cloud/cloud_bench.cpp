// The upload of a change package of about 50 MB (1,000 chapters) to the loopback object store
// through the zone "qq": the copy of the file, the signature, the streamed PUT with its progress and
// the store's check of the signature. Baseline: one plain PUT of the same bytes from a
// QNetworkAccessManager to the same store, without copy, signature or progress. The two alternate,
// so that both meet the same load of the machine; prints the median of each and their ratio.
#include "bench/bench_wait.h"
#include "module/sync/cloud/storage_http.h"
#include "module/sync/cloud/zone_qq.h"
#include "testkit/cloud/fake_cos_store.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QCoro::Task<int> plainPut(QNetworkAccessManager &manager, QUrl url, QByteArray bytes)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QNetworkReply *reply = manager.put(request, bytes);
    co_await qCoro(reply).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir home;
    // 1,000 chapters of about 50 KB each, as one package.
    QByteArray chapter
        = QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。她收起伞，抬头看了看天。\n").toUtf8();
    QByteArray package;
    while (package.size() < 50 * 1000 * 1000)
        package += chapter;
    const QString file = home.filePath("package");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(package);
    }

    FakeCosStore store;
    StorageHttp http;
    ZoneQq::Setup setup;
    setup.userId = 1;
    setup.http = &http;
    setup.requestCredential
        = [&store]() -> QCoro::Task<QString> { co_return QString::fromStdString(store.credential()); };
    setup.cacheDir = home.filePath("cache");
    // Every round replaces the same object, so the store holds one package.
    setup.allowOverwrite = []() -> std::optional<std::int64_t> { return 1; };
    auto zone = std::make_shared<ZoneQq>(std::move(setup));
    QNetworkAccessManager manager;
    const QUrl plainUrl(QString::fromStdString(store.publicUrl("plain")));

    std::vector<double> zoneMs;
    std::vector<double> plainMs;
    std::int64_t progressCalls = 0;
    for (int round = -1; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QString key
            = benchWait(zone->upload(1, file, [&progressCalls](qint64, qint64) { ++progressCalls; }),
                "the upload to the zone");
        const double zoneTime = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const int status = benchWait(plainPut(manager, plainUrl, package), "the plain PUT");
        const double plainTime = double(timer.nsecsElapsed()) / 1e6;
        if (status != 200 || key.isEmpty()
            || store.object(key.toStdString())->size() != size_t(package.size())) {
            std::fprintf(stderr, "a transfer failed (status %d)\n", status);
            return 1;
        }
        if (round >= 0) { // the first round warms up
            zoneMs.push_back(zoneTime);
            plainMs.push_back(plainTime);
        }
    }
    // What the copy that the upload reads from costs by itself.
    std::vector<double> copyMs;
    for (int round = 0; round < rounds; ++round) {
        const QString copy = home.filePath("copy");
        QFile::remove(copy);
        QElapsedTimer timer;
        timer.start();
        QFile::copy(file, copy);
        copyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double zoneMedian = median(zoneMs);
    const double plainMedian = median(plainMs);
    std::printf("package: %lld bytes, %d rounds each\n", static_cast<long long>(package.size()), rounds);
    std::printf("%-44s median %8.1f ms\n", "zone qq upload (copy, signature, progress)", zoneMedian);
    std::printf("%-44s median %8.1f ms\n", "plain QNetworkAccessManager PUT", plainMedian);
    std::printf("%-44s median %8.1f ms\n", "of which the copy of the package", median(copyMs));
    std::printf("ratio zone / plain: %.2f (goal: at most 1.5)\n", zoneMedian / plainMedian);
    return 0;
}
