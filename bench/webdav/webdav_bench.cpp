// Copying a 50 MB snapshot to a WebDAV share (ping, the folder, then the file, as every new snapshot
// is copied) side by side with one plain HTTP PUT of the same file to the same server. Both run
// against lighttpd on 127.0.0.1 (the share of scripts/test.sh, or one started here). Prints the
// median and slowest of each; goal: the copy at most 1.5 times the plain PUT.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "module/write/snapshot/webdav_client.h"
#include "testkit/webdav/webdav_share.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One PUT on a connection of its own, as the copy makes a client of its own.
QCoro::Task<void> plainPut(QUrl url, QByteArray authorization, QString path)
{
    QNetworkAccessManager network;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    std::unique_ptr<QNetworkReply> reply(network.put(request, &file));
    auto waiting = qCoro(reply.get()).waitForFinished();
    co_await std::move(waiting);
    if (reply->error() != QNetworkReply::NoError)
        std::fprintf(stderr, "plain PUT failed: %s\n", qPrintable(reply->errorString()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("墨岚快照_bench.bak"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(20261215);
        for (int i = 0; i < 50; ++i) {
            random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            file.write(chunk);
        }
    }
    const QString folder = QLatin1Char('/') + WebdavShare::freshFolder();
    const QString address = WebdavShare::url() + folder;
    WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
    benchWait(root.makeFolder(folder), "the folder");

    const QByteArray authorization
        = "Basic " + (WebdavShare::user() + QLatin1Char(':') + WebdavShare::password()).toUtf8().toBase64();
    std::vector<qint64> copies;
    std::vector<qint64> puts;
    QElapsedTimer clock;
    for (int round = 0; round < 8; ++round) {
        // Each goes first every other round, so that neither always meets the other's disk writes.
        if (round % 2 == 0) {
            clock.start();
            benchWait(
                plainPut(QUrl(address + QStringLiteral("/plain.bak")), authorization, path), "the plain PUT");
            puts.push_back(clock.nsecsElapsed());
        }
        // A new client each round, as an automatic snapshot makes a new service.
        WebdavClient client(address, WebdavShare::user(), WebdavShare::password());
        clock.start();
        benchWait(client.ping(), "the ping");
        benchWait(
            client.upload(path, QStringLiteral("/墨岚创作/墨岚快照_bench.bak")), "the snapshot's upload");
        copies.push_back(clock.nsecsElapsed());
        if (round % 2 == 1) {
            clock.start();
            benchWait(
                plainPut(QUrl(address + QStringLiteral("/plain.bak")), authorization, path), "the plain PUT");
            puts.push_back(clock.nsecsElapsed());
        }
    }
    const Percentiles copy = percentiles(copies);
    const Percentiles put = percentiles(puts);
    std::printf("snapshot copy (ping, folder, PUT), 50 MB   median %8.2f ms   slowest %8.2f ms\n",
        copy.p50 / 1000.0, copy.p99 / 1000.0);
    std::printf("plain HTTP PUT, 50 MB                      median %8.2f ms   slowest %8.2f ms\n",
        put.p50 / 1000.0, put.p99 / 1000.0);
    std::printf("ratio %.2f (goal: at most 1.5)\n", double(copy.p50) / double(put.p50));
    benchWait(root.remove(folder), "the folder's removal");
    return 0;
}
