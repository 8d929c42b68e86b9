#include "assembly_fixture.h"
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "lifecycle/startup_recovery.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "testkit/case_name.h"
#include "testkit/scoped_environment.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/app/recovery_notices.h"
#include "tool/storage/local_value_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kSignedInToken = QString(60, QLatin1Char('t'));
const QString kPassword = QStringLiteral("dav-密码");

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One damaged file of the data folder and what the start after it must have made of it.
struct DamageCase
{
    const char *name;
    const char *file; // in the data folder; nullptr: nothing damaged
    std::function<QByteArray(QByteArray)> damage;
    // The files kept aside, in the data folder.
    QStringList keptAside;
    qint64 uid; // the account the start ends with
    bool signedIn;
    bool webdav; // the WebDAV account is still stored
    bool passwordLost;
    // What the one notice says; none when nothing is told.
    const char *told;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray cutShort(const QByteArray &bytes)
{
    return bytes.left(10);
}

QByteArray garbled(const QByteArray &bytes)
{
    return QByteArray(bytes.size(), '\x5A');
}

} // namespace

// A signed-in account and a WebDAV account with its password, stored as the program stores them; then
// one of the files that hold them damaged, and a start: the damaged file is kept aside, what it held is
// reset cleanly (signed out, the password to be entered again) and the author is told once what was
// reset and what to do.
class DamagedStoreTest
    : public AssemblyFixture
    , public ::testing::WithParamInterface<DamageCase>
{
protected:
    void SetUp() override
    {
        AssemblyFixture::SetUp();
        // No secret service answers here: the password lives in the encrypted file.
        _environment.set(
            "DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
    }

    // What an earlier run left: the account signed in, the WebDAV account stored.
    void storeAccounts()
    {
        AppUserDatabaseEffects effects;
        AccountPo account;
        account.guest();
        account.uid = 7;
        account.name = QStringLiteral("墨客");
        account.token = kSignedInToken;
        account.sToken = QStringLiteral("short-token");
        account.vipType = 3;
        UserDatabase::init(home(), effects).accountDao().createOrUpdate(account);
        UserDatabase::closeDb();
        waitFor(kv().setInt(QStringLiteral("MasterUid"), 7));
        SecretStore secrets(home(), std::chrono::milliseconds(300));
        WriterSnapshot snapshot(nullptr, &secrets);
        waitFor(snapshot.setWebdavConfig(
            WebdavConfig {QStringLiteral("https://dav.example/remote"), QStringLiteral("作者"), kPassword}));
        waitFor(kv().waitForWrites());
    }

private:
    ScopedEnvironment _environment;
};

TEST_P(DamagedStoreTest, TheDamagedFileIsKeptAsideAndTheAuthorToldWhatToDo)
{
    const DamageCase &c = GetParam();
    storeAccounts();
    QByteArray damaged;
    if (c.file) {
        const QString file = path(QString::fromUtf8(c.file));
        damaged = c.damage(readBytes(file));
        writeBytes(file, damaged);
    }

    // The start: settings, the stores and the account, then the look at the secret store.
    waitFor(kv().preInit(home()));
    waitFor(_lifecycle->init());
    SecretStore secrets(home(), std::chrono::milliseconds(300));
    waitFor(StartupRecovery::lookOverSecrets(secrets));

    for (const QString &aside : c.keptAside)
        EXPECT_TRUE(QFileInfo::exists(path(aside))) << aside.toStdString();
    if (c.file && !c.keptAside.isEmpty()) {
        EXPECT_EQ(readBytes(path(c.keptAside.first())), damaged) << "kept as it was";
    }
    EXPECT_EQ(Master::uid(), c.uid);
    EXPECT_EQ(AppServices::instance().masterIsUserLogged(), c.signedIn);
    if (c.uid > 0 && !c.signedIn) {
        // Signed out cleanly: no token left that could not be read, no membership until a sign-in.
        const std::optional<AccountPo> row = UserDatabase::instance().accountDao().getByUid(c.uid);
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(row->token.isEmpty());
        EXPECT_TRUE(row->sToken.isEmpty());
        EXPECT_EQ(row->vipType, 1);
        EXPECT_EQ(row->name, QStringLiteral("墨客")) << "the account is still known";
    }
    EXPECT_EQ(kv().containsKey(QStringLiteral("WebDavConfig")), c.webdav);
    if (c.webdav) {
        const std::optional<QString> password = waitFor(secrets.read(QStringLiteral("WebDavConfig")));
        EXPECT_EQ(password.value_or(QString()), c.passwordLost ? QString() : kPassword);
        // The data-backup page says the password has to be entered again.
        DataBackupPageVm page(nullptr, &secrets);
        page.initState();
        EXPECT_TRUE(page.webdavConfigured());
        if (c.passwordLost) {
            EXPECT_TRUE(waitUntil([&page] { return page.webdavPasswordMissing(); }));
        } else {
            EXPECT_FALSE(waitFor(page.snapshot().getWebdavConfig())->password.isEmpty());
        }
    }

    const QList<RecoveryNotice> notices = RecoveryNotices::take();
    if (!c.told) {
        EXPECT_TRUE(notices.isEmpty()) << RecoveryNotices::text(notices).toStdString();
        return;
    }
    ASSERT_EQ(notices.size(), 1) << RecoveryNotices::text(notices).toStdString();
    const QString text = RecoveryNotices::text(notices);
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
    for (const QString &aside : c.keptAside)
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path(aside)))) << text.toStdString();

    // Told once: a later look finds nothing more to tell.
    waitFor(StartupRecovery::lookOverSecrets(secrets));
    EXPECT_TRUE(RecoveryNotices::isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest,
    ::testing::Values(DamageCase {"NothingDamaged", nullptr, {}, {}, 7, true, true, false, nullptr},
        DamageCase {"SettingsThatDoNotParse", "settings.json", cutShort,
            {QStringLiteral("settings.json.corrupt")}, 0, false, false, false, "请重新登录"},
        DamageCase {"AccountKeyCutShort", "account.key", cutShort, {QStringLiteral("account.key.corrupt")}, 7,
            false, true, false, "账号「墨客」的登录信息无法读取，已退出登录"},
        DamageCase {"AccountKeyGarbled", "account.key", garbled, {}, 7, false, true, false,
            "账号「墨客」的登录信息无法读取，已退出登录"},
        DamageCase {"SecretKeyCutShort", "secret.key", cutShort,
            {QStringLiteral("secret.key.corrupt"), QStringLiteral("secrets.json.corrupt")}, 7, true, true,
            true, "重新输入 WebDAV 密码"},
        DamageCase {"SecretsThatDoNotParse", "secrets.json", cutShort,
            {QStringLiteral("secrets.json.corrupt")}, 7, true, true, true, "重新输入 WebDAV 密码"}),
    testkit::CaseName());
