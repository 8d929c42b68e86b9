#pragma once

#include "module/sync/cloud/storage_http.h"
#include "module/sync/cloud/zone_qq.h"
#include "testkit/cloud/fake_cos_store.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <memory>

// A zone "qq" of user 7 against the loopback object store; the credential comes straight from the
// store, as the sync service would hand it out, and the requests for one are counted.
class CloudFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        QDir().mkpath(path("files"));
    }

    std::shared_ptr<ZoneQq> makeZone()
    {
        ZoneQq::Setup setup;
        setup.userId = 7;
        setup.http = &http;
        setup.credentials = credentials;
        setup.requestCredential = [this]() -> QCoro::Task<QString> {
            ++credentialRequests;
            if (credentialFailures > 0) {
                --credentialFailures;
                // Fails a moment later, as an answer from the UI thread would.
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(10);
                co_await timer;
                throw AppException(QStringLiteral("网络连接失败"));
            }
            co_return QString::fromStdString(store.credential());
        };
        setup.cacheDir = path("cache");
        setup.allowOverwrite = [this] { return allowOverwrite; };
        return std::make_shared<ZoneQq>(std::move(setup));
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(QStringLiteral("files/") + name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // The message of the task's failure, or "<no failure>".
    template<typename T> static QString failureOf(QCoro::Task<T> &&task)
    {
        try {
            waitFor(std::move(task));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    FakeCosStore store;
    StorageHttp http;
    std::shared_ptr<QHash<QString, QString>> credentials = std::make_shared<QHash<QString, QString>>();
    int credentialRequests = 0;
    // The next requests for a credential that fail.
    int credentialFailures = 0;
    std::optional<std::int64_t> allowOverwrite;
};
