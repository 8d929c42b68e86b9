#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/system_secret.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "testkit/services/services_test.h"
#include "tool/device/app_network.h"
#include "tool/log/common_log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, concatenated.
QByteArray everything(const QString &folder)
{
    QByteArray bytes;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names)
        bytes += fileBytes(QDir(folder).filePath(name));
    return bytes;
}

} // namespace

// The password is never in the settings file in clear. No secret service runs here: the store falls
// back to the encrypted file, which is the path these tests check.
class WebdavPasswordTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        _bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // A bus address where nobody answers: the secret service is given up, quickly.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path(QStringLiteral("no-bus")).toUtf8());
    }
    void TearDown() override
    {
        if (_bus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", _bus);
        ServicesTest::TearDown();
    }

    QString settingsText() const { return QString::fromUtf8(fileBytes(kv().filePath())); }

    // A heap-made password with characters that need escaping and a surrogate pair.
    const QString password = QString(QStringLiteral("p\"a:ss 密码\\")) + QString::fromUcs4(U"\U0001F511");
    SecretStore secrets {home(), std::chrono::milliseconds(500)};

private:
    QByteArray _bus;
};

TEST_F(WebdavPasswordTest, StoredConfigKeepsPasswordEncryptedOutsideSettings)
{
    WriterSnapshot snapshot(nullptr, &secrets);
    const WebdavConfig config {
        QStringLiteral("https://dav.example/remote"), QStringLiteral("作者"), password};
    waitFor(snapshot.setWebdavConfig(config));
    waitFor(kv().waitForWrites());

    EXPECT_TRUE(snapshot.hasWebdavConfig());
    EXPECT_FALSE(secrets.usedSystem());
    const QJsonObject stored
        = QJsonDocument::fromJson(kv().getString(QStringLiteral("WebDavConfig")).value_or(QString()).toUtf8())
              .object();
    EXPECT_EQ(stored.value(QStringLiteral("hostname")).toString(), config.hostname);
    EXPECT_EQ(stored.value(QStringLiteral("username")).toString(), config.username);
    EXPECT_FALSE(stored.contains(QStringLiteral("password")));
    EXPECT_FALSE(settingsText().contains(QStringLiteral("p\\\"a:ss")));
    // Nothing in the data folder holds the password in clear.
    EXPECT_FALSE(everything(home()).contains(password.toUtf8()));

    WriterSnapshot later(nullptr, &secrets);
    EXPECT_EQ(waitFor(later.getWebdavConfig()), std::optional<WebdavConfig>(config));
    // Another store over the same folder (the next run of the program) reads it too.
    SecretStore nextRun(home(), std::chrono::milliseconds(500));
    EXPECT_EQ(waitFor(nextRun.read(QStringLiteral("WebDavConfig"))), std::optional<QString>(password));
}

// A password reads back as it was given, a leading U+FEFF included.
TEST_F(WebdavPasswordTest, APasswordBeginningWithAByteOrderMarkReadsBackWhole)
{
    const QString marked = QChar(0xFEFF) + password;
    waitFor(secrets.write(QStringLiteral("WebDavConfig"), marked));
    SecretStore nextRun(home(), std::chrono::milliseconds(500));
    EXPECT_EQ(waitFor(nextRun.read(QStringLiteral("WebDavConfig"))), std::optional<QString>(marked));
}

TEST_F(WebdavPasswordTest, RemovingConfigRemovesBothParts)
{
    WriterSnapshot snapshot(nullptr, &secrets);
    waitFor(snapshot.setWebdavConfig(WebdavConfig {QStringLiteral("h"), QStringLiteral("u"), password}));
    waitFor(snapshot.setWebdavConfig(std::nullopt));
    EXPECT_FALSE(snapshot.hasWebdavConfig());
    EXPECT_EQ(waitFor(snapshot.getWebdavConfig()), std::nullopt);
    EXPECT_EQ(waitFor(secrets.read(QStringLiteral("WebDavConfig"))), std::nullopt);
}

TEST_F(WebdavPasswordTest, LegacyClearPasswordMovesOutAtFirstRead)
{
    QJsonObject legacy;
    legacy.insert(QStringLiteral("hostname"), QStringLiteral("https://dav.example"));
    legacy.insert(QStringLiteral("username"), QStringLiteral("u"));
    legacy.insert(QStringLiteral("password"), password);
    waitFor(
        kv().setString(QStringLiteral("WebDavConfig"), QString::fromUtf8(QJsonDocument(legacy).toJson())));

    WriterSnapshot snapshot(nullptr, &secrets);
    const std::optional<WebdavConfig> read = waitFor(snapshot.getWebdavConfig());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->password, password);
    waitFor(kv().waitForWrites());

    const QJsonObject stored
        = QJsonDocument::fromJson(kv().getString(QStringLiteral("WebDavConfig")).value_or(QString()).toUtf8())
              .object();
    EXPECT_FALSE(stored.contains(QStringLiteral("password")));
    EXPECT_EQ(stored.value(QStringLiteral("hostname")).toString(), QStringLiteral("https://dav.example"));
    EXPECT_FALSE(everything(home()).contains(password.toUtf8()));
    WriterSnapshot again(nullptr, &secrets);
    EXPECT_EQ(waitFor(again.getWebdavConfig())->password, password);
}

TEST_F(WebdavPasswordTest, LegacyPasswordInAddressMovesOutAtFirstRead)
{
    QJsonObject legacy;
    const QByteArray encoded = QUrl::toPercentEncoding(password);
    legacy.insert(QStringLiteral("hostname"),
        QStringLiteral("https://u:") + QString::fromLatin1(encoded) + QStringLiteral("@dav.example/dav"));
    legacy.insert(QStringLiteral("username"), QString());
    waitFor(
        kv().setString(QStringLiteral("WebDavConfig"), QString::fromUtf8(QJsonDocument(legacy).toJson())));

    WriterSnapshot snapshot(nullptr, &secrets);
    const std::optional<WebdavConfig> read = waitFor(snapshot.getWebdavConfig());
    ASSERT_TRUE(read);
    EXPECT_EQ(
        *read, (WebdavConfig {QStringLiteral("https://dav.example/dav"), QStringLiteral("u"), password}));
    waitFor(kv().waitForWrites());
    EXPECT_FALSE(everything(home()).contains(password.toUtf8()));
    EXPECT_FALSE(everything(home()).contains(encoded));
    WriterSnapshot again(nullptr, &secrets);
    EXPECT_EQ(waitFor(again.getWebdavConfig()), read);
}

TEST_F(WebdavPasswordTest, DamagedOrForeignSecretFileReadsAsNoPassword)
{
    waitFor(secrets.write(QStringLiteral("WebDavConfig"), password));
    // A key of another machine: the stored value cannot be opened.
    QFile::remove(QDir(home()).filePath(QStringLiteral("secret.key")));
    SecretStore other(home(), std::chrono::milliseconds(500));
    EXPECT_EQ(waitFor(other.read(QStringLiteral("WebDavConfig"))), std::nullopt);
}

// A secret service whose library cannot be opened: the reason is logged once for the process, however
// many stores ask, and the encrypted file keeps the password.
TEST_F(WebdavPasswordTest, AMissingSecretServiceLibraryIsLoggedOnceAndTheFileServes)
{
    if (!system_secret::announced())
        GTEST_SKIP() << "built without the secret service";
    // A name no system has, new in every run of the test.
    const std::string absent
        = "corvane-absent-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    system_secret::useLibrary(absent);
    SecretStore first(home(), std::chrono::milliseconds(500));
    waitFor(first.write(QStringLiteral("WebDavConfig"), password));
    EXPECT_FALSE(first.usedSystem());
    SecretStore second(home(), std::chrono::milliseconds(500));
    EXPECT_EQ(waitFor(second.read(QStringLiteral("WebDavConfig"))), std::optional<QString>(password));
    EXPECT_FALSE(second.usedSystem());
    EXPECT_FALSE(system_secret::available());

    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList reasons
        = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')).filter(QString::fromStdString(absent));
    ASSERT_EQ(reasons.size(), 1) << reasons.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reasons.front().contains(QStringLiteral("the secret service library could not be loaded")))
        << reasons.front().toStdString();
}
