/*
 * Drives SyncServiceTasks and DocumentResourceManager on the worker, while the handler on the
 * other side of the bridge passes their calls to a real ApiWrapper that talks to a fake service
 * over loopback. One test takes a package through checkout, upload, commit, a second checkout and
 * download, then searches the log for secrets. The other makes the service fail in different ways
 * and compares the failure that reaches the worker. The coroutines return their outcome as text,
 * and the assertions are made on that text outside the worker.
 */
#include "data/api/api_wrapper.h"
#include "data/api/memory_account.h"
#include "data/api/sync_api.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/handler/sync_api_calls.h"
#include "module/sync/cloud/sync_service_tasks.h"
#include "module/sync/document_resource_manager.h"
#include "testkit/cloud/fake_sync_service.h"

#include <QFile>

#include <gtest/gtest.h>

// The engine's calls from the worker through the "Biz" handler to the REST client and the loopback
// sync service, and the object-storage zone with the credential that service hands out.
class SyncServiceBridgeTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        account.sTokenValue = QStringLiteral("shortToken7");
        ApiSetup setup;
        setup.appHost = QString::fromStdString(service.base());
        setup.device = QStringLiteral("3:120:device-1");
        setup.cacheDir = path("cache");
        setup.debug = true;
        setup.account = &account;
        setup.signSc = QStringLiteral("SC");
        // Must exist before the bridge starts, because the handler set below dereferences api at
        // every sync call.
        api = std::make_unique<ApiWrapper>(setup);
        UiHandlerServices services = handlerServices();
        // Stands where the application would connect its own client: a call arrives by name with
        // its parameter and goes on to the sync API.
        services.syncApi = [this](QString call, TaskValue param) {
            return SyncApiCalls::call(
                api->sync(), SyncApi::Account {1, 0}, std::move(call), std::move(param));
        };
        startBridge({}, {}, services);
    }

    // The order of these members matters. The service is built on the store, and the setup of the
    // API points to the account, so api comes last and is destroyed first.
    FakeCosStore store;
    FakeSyncService service {store};
    MemoryAccount account;
    std::unique_ptr<ApiWrapper> api;
};

TEST_F(SyncServiceBridgeTest, UploadCommitAndDownloadAPackage)
{
    const QString dat = path("data");
    const QString cache = path("cache");
    const QByteArray package = QByteArray("包").repeated(5000);
    // The body runs on the worker, so it captures copies of the paths and the bytes and touches
    // nothing of the fixture. The package is 3 * 5000 = 15000 bytes long.
    const QString result = onWorker<QString>([dat, cache, package]() -> QCoro::Task<QString> {
        // No credential source is set here, unlike in a test without the bridge. The manager has
        // to get its credential from the service, which the count of "/sync/token" requests
        // confirms.
        DocumentResourceManager manager;
        manager.setRoot(dat, cache);
        manager.build(7);
        manager.setDebug([] { return true; });
        // The name "up" is no sequence. The download below looks for a file named after package 1,
        // finds none and really has to fetch it.
        QFile file(manager.makeDatFile(QStringLiteral("up")));
        file.open(QIODevice::WriteOnly);
        file.write(package);
        file.close();

        // This checkout grants the upload: its answer holds the sequence under which the package
        // must be stored, here 1, which gives the key "u1/1".
        auto checking = SyncServiceTasks::checkout(CheckoutParam {0, true, std::nullopt});
        const CheckoutResult granted = co_await std::move(checking);
        auto keeping = SyncServiceTasks::running();
        co_await std::move(keeping);
        auto uploading
            = manager.upload(QStringLiteral("qq"), granted.upload().applysequence(), file.fileName(), {});
        const QString key = co_await std::move(uploading);
        auto committing = SyncServiceTasks::commit(
            CommitParam {QStringLiteral("qq"), key, 100, package.size(), false, std::nullopt});
        const CommitResult committed = co_await std::move(committing);
        // Throws when the commit's answer holds an error code, so a refused commit ends the
        // coroutine here and not with a puzzling result further down.
        DocSyncException::handlerError(committed.error);

        // Asks again from sequence 0 after the commit, so the answer names the package just
        // committed.
        auto again = SyncServiceTasks::checkout(CheckoutParam {0, std::nullopt, std::nullopt});
        const CheckoutResult named = co_await std::move(again);
        auto fetching = manager.download({named.download().begin(), named.download().end()}, {});
        const QStringList files = co_await std::move(fetching);
        // value(0) gives an empty name for an empty list, where an index would be out of range.
        // The file then doesn't open and the result says "different".
        QFile back(files.value(0));
        back.open(QIODevice::ReadOnly);
        co_return QStringLiteral("%1|%2|%3|%4")
            .arg(key, committed.resource.value_or(QStringLiteral("-")))
            .arg(named.sequence())
            .arg(back.readAll() == package ? QStringLiteral("same") : QStringLiteral("different"));
    });
    // Reads "u1/1|u1/1 15000|1|same": the key, the resource as committed with its size, the
    // sequence the second checkout names and the comparison of the bytes.
    EXPECT_EQ(result, QStringLiteral("u1/1|u1/1 %1|1|same").arg(package.size()));
    // Upload and download use the same credential, so the service is asked for one once.
    EXPECT_EQ(service.received("/sync/token").size(), 1u);
    EXPECT_EQ(service.leaseHolder(), std::nullopt) << "the commit ends the lease";

    // Nothing secret reaches the log, though every request of the store and the service was logged.
    const QString log = logText();
    // These two checks come before the search for secrets, which would also succeed on an empty
    // log.
    EXPECT_TRUE(log.contains(QStringLiteral("PUT "))) << "the store's requests are in the log";
    EXPECT_TRUE(log.contains(QStringLiteral("/sync/token"))) << "the service's requests are in the log";
    std::vector<std::string> secrets = store.secrets();
    secrets.push_back(account.tokenValue.toStdString());
    secrets.push_back(account.sTokenValue.toStdString());
    // The name of the signature's field in a signed request to the store; finding it would mean
    // that a signature was logged.
    secrets.push_back("q-signature");
    for (const std::string &secret : secrets)
        EXPECT_FALSE(log.contains(QString::fromStdString(secret))) << secret;
}

TEST_F(SyncServiceBridgeTest, CodesOfTheServiceBecomeTheEnginesFailures)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeSyncService &)> arrange;
        QString failure;
    };
    // The code decides the exception's class: 2211, 2221 and 2301 come as the server's failure,
    // 3001 as the client's, and 1500, which has no text of its own, as the base class with the
    // number in its message. Three bytes of 0xff can't be parsed as an answer and give a plain
    // message without a code.
    const std::vector<Case> cases {
        {"another device syncs", [](FakeSyncService &s) { s.checkoutErrorNext(2211); },
            QStringLiteral("ServerDocSyncException 2211 多端同时同步")},
        {"rate limited", [](FakeSyncService &s) { s.checkoutErrorNext(2221); },
            QStringLiteral("ServerDocSyncException 2221 云同步限流")},
        {"an invalid upload", [](FakeSyncService &s) { s.checkoutErrorNext(3001); },
            QStringLiteral("ClientDocSyncException 3001 无效上传，请重试")},
        {"an unknown engine code", [](FakeSyncService &s) { s.checkoutErrorNext(1500); },
            QStringLiteral("DocSyncException 1500 同步错误(1500)")},
        {"bytes that are no answer", [](FakeSyncService &s) { s.checkoutBytesNext("\xff\xff\xff"); },
            QStringLiteral("同步检出响应无法解析")},
        {"the commit is refused", [](FakeSyncService &s) { s.commitErrorNext(2301); },
            QStringLiteral("ServerDocSyncException 2301 云空间不足")},
        // Last: it signs the account out.
        {"the session expired",
            [](FakeSyncService &s) { s.failNext("/sync/checkout", 401, "token expired"); },
            QStringLiteral("认证失效，请重新登录")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(service);
        const QString failure = onWorker<QString>([]() -> QCoro::Task<QString> {
            try {
                auto checking = SyncServiceTasks::checkout(CheckoutParam {0, true, std::nullopt});
                const CheckoutResult result = co_await std::move(checking);
                DocSyncException::handlerError(int(result.error()));
                auto committing = SyncServiceTasks::commit(
                    CommitParam {QStringLiteral("qq"), QStringLiteral("u1/1"), 1, 1, false, std::nullopt});
                const CommitResult committed = co_await std::move(committing);
                // The discard comes before the commit's code is turned into an exception. Thrown
                // first, the exception would skip it, and what this checkout began could reach
                // into the next case.
                auto discarding = SyncServiceTasks::discard();
                co_await std::move(discarding);
                DocSyncException::handlerError(committed.error);
            } catch (const DocSyncException &error) {
                co_return QStringLiteral("%1 %2 %3")
                    .arg(error.className())
                    .arg(error.error())
                    .arg(error.message());
            } catch (const AppException &error) {
                co_return error.message();
            }
            // Reached when nothing was thrown, so a failure that got lost appears in the
            // comparison as a readable text.
            co_return QStringLiteral("<no failure>");
        });
        EXPECT_EQ(failure, c.failure);
    }
    // Counted over all cases: the engine's error codes and the unreadable answer must leave the
    // account signed in.
    EXPECT_EQ(account.invalidations.size(), 1u) << "the 401 of a checkout acts on the account";
}
