#pragma once

#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/webdav_client.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "testkit/webdav/webdav_share.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/connectivity_source.h"
#include "tool/toast/toasts.h"

#include <QDir>
#include <QFile>

// The platform's connection kind, as the test sets it.
class SetConnectivity : public ConnectivitySource
{
public:
    ConnectivityResult result = ConnectivityResult::ethernet;
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return result; }
};

// A life cycle whose prompts are recorded and answered "not now" (confirmations: as `answer` says).
class PromptRecorder : public AppLifecycle
{
public:
    QStringList prompts;
    bool answer = false;
    QCoro::Task<std::optional<bool>> showConfirm(
        QString title, QString content, QString cancel, QString confirm, bool) override
    {
        prompts << title + QLatin1Char('|') + content + QLatin1Char('|') + cancel + QLatin1Char('|')
                + confirm;
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> showPrompt(QString title, QString content, QString, bool) override
    {
        prompts << title + QLatin1Char('|') + content;
        co_return false;
    }
};

// The real sync engine on the worker for account 5 with the settings store, the snapshot folder
// under the test's documents folder, a network of the test's choice and the encrypted secret file.
class SnapshotFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        SyncManager::init(*process);
        waitFor(kv().preInit(path(QStringLiteral("settings"))));
        waitFor(network.listen());
        setAppLifecycle(&lifecycle);
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text) { toasts << text; });
    }

    void TearDown() override
    {
        clearAppLifecycle(&lifecycle);
        waitFor(kv().waitForWrites());
        EngineFixture::TearDown();
    }

    QString snapshotDir() const { return path(QStringLiteral("documents/快照")); }

    // `count` snapshot files, the first the newest, one minute apart.
    QStringList oldSnapshots(int count)
    {
        QStringList names;
        const QDateTime newest = QDateTime::currentDateTime().addDays(-1);
        QDir().mkpath(snapshotDir());
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("旧快照%1.bak").arg(i, 2, 10, QLatin1Char('0'));
            QFile file(QDir(snapshotDir()).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.flush();
            file.setFileTime(newest.addSecs(-60 * i), QFileDevice::FileModificationTime);
            names << name;
        }
        return names;
    }

    QStringList localNames() const
    {
        return QDir(snapshotDir())
            .entryList({QStringLiteral("*.bak"), QStringLiteral("*.bak.gz")}, QDir::Files);
    }

    // The test's own folder on the real share as the stored WebDAV account.
    void configureShare(WriterSnapshot &snapshot)
    {
        const QString folder = WebdavShare::freshFolder();
        WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
        waitFor(root.makeFolder(QLatin1Char('/') + folder));
        shareAddress = WebdavShare::url() + QLatin1Char('/') + folder;
        waitFor(snapshot.setWebdavConfig(
            WebdavConfig {shareAddress, WebdavShare::user(), WebdavShare::password()}));
    }

    QStringList remoteNames()
    {
        WebdavClient client(shareAddress, WebdavShare::user(), WebdavShare::password());
        QStringList names;
        QList<WebdavEntry> entries;
        try {
            entries = waitFor(client.list(WriterSnapshot::remoteFolder()));
        } catch (const WebdavException &error) {
            // No snapshot folder yet: nothing was uploaded.
            EXPECT_EQ(error.status(), 404);
        }
        for (const WebdavEntry &entry : entries)
            names << entry.name;
        names.sort();
        return names;
    }

    int documents()
    {
        auto statement
            = WriterDatabaseUi::db().database().prepare(QStringLiteral("SELECT count(*) FROM document"));
        return statement.step() ? statement.columnInt(0) : -1;
    }

    SetConnectivity connectivity;
    AppNetwork network {&connectivity};
    SecretStore secrets {path(QStringLiteral("data")), std::chrono::milliseconds(200)};
    PromptRecorder lifecycle;
    QObject toastContext;
    QStringList toasts;
    QString shareAddress;
};
