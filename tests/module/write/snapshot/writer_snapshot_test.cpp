#include "module/write/snapshot/snapshot_keys.h"
#include "module/write/snapshot/webdav_client.h"
#include "snapshot_fixture.h"
#include "testkit/case_name.h"
#include "tool/key/constants.h"
#include "tool/storage/file_utils.h"

#include <gtest/gtest.h>

class WriterSnapshotTest : public SnapshotFixture
{
};

TEST_F(WriterSnapshotTest, ManualSnapshotIsWrittenUnderCleanNameAndCoversTheLastChange)
{
    create(11, {{"name", "长篇"}});
    waitFor(kv().setInt(Constants::keySnapshotTrigger(0), 1234));
    WriterSnapshot snapshot(&network, &secrets);

    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("  第一/稿#?  ")));
    EXPECT_EQ(file, QDir(snapshotDir()).filePath(QStringLiteral("第一_稿__.bak")));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(kv().readInt(Constants::keySnapshotExecute(0), 0), 1234);
    EXPECT_EQ(snapshot.getSnapshotLocation().dirPath, QDir::toNativeSeparators(snapshotDir()));

    const QList<BakFile> listed = waitFor(snapshot.getBakFilesFromLocal());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, QStringLiteral("第一_稿__.bak"));
    EXPECT_TRUE(listed[0].isLocal);
    EXPECT_FALSE(listed[0].size.isEmpty());
}

TEST_F(WriterSnapshotTest, SnapshotsOfOneNameNeverOverwriteEachOther)
{
    WriterSnapshot snapshot(&network, &secrets);
    auto first = snapshot.snapshot(true, QStringLiteral("同名"));
    auto second = snapshot.snapshot(true, QStringLiteral("同名"));
    const QString a = waitFor(first);
    const QString b = waitFor(second);
    const QString c = waitFor(snapshot.snapshot(true, QStringLiteral("同名")));
    QStringList names = {QFileInfo(a).fileName(), QFileInfo(b).fileName(), QFileInfo(c).fileName()};
    names.sort();
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("同名.bak"), QStringLiteral("同名_2.bak"), QStringLiteral("同名_3.bak")}));
    // Without a name: two in one second still get two files.
    const QString d = waitFor(snapshot.snapshot(false));
    const QString e = waitFor(snapshot.snapshot(false));
    EXPECT_NE(d, e);
    EXPECT_EQ(localNames().size(), 5);
}

struct PruneCase
{
    const char *name;
    int existing;
    bool keepRecent;
    int expectedAfter;
};

class SnapshotPruneTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<PruneCase>
{
};

TEST_P(SnapshotPruneTest, NewSnapshotKeepsTheNewestTwenty)
{
    const PruneCase &c = GetParam();
    const QStringList old = oldSnapshots(c.existing);
    WriterSnapshot snapshot(&network, &secrets);
    if (c.keepRecent)
        waitFor(kv().setBool(snapshot_keys::keepRecent(), true));
    const QString made = waitFor(snapshot.snapshot(true, QStringLiteral("新")));
    ASSERT_TRUE(waitUntil([&] { return localNames().size() == c.expectedAfter; })) << localNames().size();
    EXPECT_TRUE(QFile::exists(made));
    // Whatever went was the oldest.
    for (int i = 0; i < c.existing; ++i)
        EXPECT_EQ(localNames().contains(old[i]), i < c.expectedAfter - 1) << old[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotPruneTest,
    ::testing::Values(PruneCase {"nineteen before", 19, true, 20}, PruneCase {"twenty before", 20, true, 20},
        PruneCase {"twenty five before", 25, true, 20}, PruneCase {"keep recent off", 25, false, 26}),
    testkit::CaseName());

TEST_F(WriterSnapshotTest, SwitchingKeepRecentOnPrunesAtOnce)
{
    const QStringList old = oldSnapshots(22);
    WriterSnapshot snapshot(&network, &secrets);
    waitFor(snapshot.setKeepRecent(true));
    ASSERT_TRUE(waitUntil([&] { return localNames().size() == 20; }));
    EXPECT_FALSE(localNames().contains(old[20]));
    EXPECT_FALSE(localNames().contains(old[21]));
    waitFor(snapshot.setKeepRecent(false));
    EXPECT_FALSE(kv().containsKey(snapshot_keys::keepRecent()));
}

TEST_F(WriterSnapshotTest, ExportImportAndRestoreIntoAnotherAccount)
{
    create(11, {{"name", "长篇"}});
    create(11, {{"name", "短篇"}});
    const int library = documents();
    WriterSnapshot snapshot(&network, &secrets);
    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("导出")));

    // Export: the save function gets the title, the file and the type.
    QString exported;
    auto save = [this, &exported](QString title, QString path, QString mime) -> QCoro::Task<void> {
        EXPECT_EQ(title, QStringLiteral("导出快照文件"));
        EXPECT_EQ(mime, QStringLiteral("application/bak"));
        exported = this->path(QStringLiteral("elsewhere/") + QFileInfo(path).fileName());
        QDir().mkpath(QFileInfo(exported).path());
        EXPECT_TRUE(QFile::copy(path, exported));
        co_return;
    };
    const QList<BakFile> listed = waitFor(snapshot.getBakFilesFromLocal());
    ASSERT_EQ(listed.size(), 1);
    waitFor(snapshot.exportBakFile(listed[0], {}, save));

    // Delete, then import the exported copy back.
    waitFor(snapshot.deleteBakFile(listed[0]));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(waitFor(snapshot.addBakFileToLocal(exported)));
    const QList<BakFile> imported = waitFor(snapshot.getBakFilesFromLocal());
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported[0].name, QStringLiteral("导出.bak"));

    switchTo(6);
    EXPECT_EQ(documents(), 0);
    waitFor(snapshot.recover(imported[0]));
    EXPECT_EQ(documents(), library);
}

TEST_F(WriterSnapshotTest, FileFromAnotherProgramFailsAndLeavesLibraryAlone)
{
    create(11, {{"name", "长篇"}});
    const int library = documents();
    const QString foreign = path(QStringLiteral("picked/别的程序.bak"));
    QDir().mkpath(QFileInfo(foreign).path());
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("PK\x03\x04") + " not a snapshot at all");
    file.close();
    WriterSnapshot snapshot(&network, &secrets);
    EXPECT_TRUE(waitFor(snapshot.addBakFileToLocal(foreign)));
    const QList<BakFile> listed = waitFor(snapshot.getBakFilesFromLocal());
    ASSERT_EQ(listed.size(), 1);
    QString failure;
    try {
        waitFor(snapshot.recover(listed[0]));
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(documents(), library);
}

struct ImportCase
{
    const char *name;
    QString file;
    QString failure;
};

class SnapshotImportTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(SnapshotImportTest, OnlySnapshotFilesAreImported)
{
    const ImportCase &c = GetParam();
    const QString source = path(QStringLiteral("picked/") + c.file);
    QDir().mkpath(QFileInfo(source).path());
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    WriterSnapshot snapshot(&network, &secrets);
    QString failure;
    try {
        waitFor(snapshot.addBakFileToLocal(source));
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(localNames().contains(c.file), c.failure.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotImportTest,
    ::testing::Values(ImportCase {"bak", QStringLiteral("a.bak"), {}},
        ImportCase {"bak gz", QStringLiteral("a.bak.gz"), {}},
        ImportCase {"zip", QStringLiteral("备份.zip"), QStringLiteral("不支持导入该文件类型\n备份.zip")},
        ImportCase {"plain gz", QStringLiteral("a.gz"), QStringLiteral("不支持导入该文件类型\na.gz")}),
    testkit::CaseName());

struct SameNameCase
{
    const char *name;
    QString file;
    QStringList existing;
    QString importedAs;
};

class SnapshotImportSameNameTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<SameNameCase>
{
};

TEST_P(SnapshotImportSameNameTest, ImportNeverReplacesASnapshot)
{
    const SameNameCase &c = GetParam();
    QDir().mkpath(snapshotDir());
    for (const QString &name : c.existing) {
        QFile file(QDir(snapshotDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const QString source = path(QStringLiteral("picked/") + c.file);
    QDir().mkpath(QFileInfo(source).path());
    QFile picked(source);
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write("imported");
    picked.close();
    WriterSnapshot snapshot(&network, &secrets);
    EXPECT_TRUE(waitFor(snapshot.addBakFileToLocal(source)));
    EXPECT_EQ(localNames().size(), c.existing.size() + 1);
    for (const QString &name : c.existing) {
        QFile file(QDir(snapshotDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("mine")) << name.toStdString();
    }
    QFile imported(QDir(snapshotDir()).filePath(c.importedAs));
    ASSERT_TRUE(imported.open(QIODevice::ReadOnly)) << c.importedAs.toStdString();
    EXPECT_EQ(imported.readAll(), QByteArray("imported"));
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotImportSameNameTest,
    ::testing::Values(SameNameCase {"bak taken", QStringLiteral("稿.bak"), {QStringLiteral("稿.bak")},
                          QStringLiteral("稿_2.bak")},
        SameNameCase {"bak gz taken", QStringLiteral("稿.bak.gz"), {QStringLiteral("稿.bak.gz")},
            QStringLiteral("稿_2.bak.gz")},
        SameNameCase {"counter taken too", QStringLiteral("稿.bak"),
            {QStringLiteral("稿.bak"), QStringLiteral("稿_2.bak")}, QStringLiteral("稿_3.bak")},
        SameNameCase {
            "name free", QStringLiteral("稿.bak"), {QStringLiteral("别的.bak")}, QStringLiteral("稿.bak")}),
    testkit::CaseName());

TEST_F(WriterSnapshotTest, MissingFolderListsEmptyAndClearingRemovesOnlySnapshots)
{
    WriterSnapshot snapshot(&network, &secrets);
    waitFor(snapshot.setSnapshotLocation(
        DirLocation {path(QStringLiteral("elsewhere/快照")), QStringLiteral("快照")}));
    QDir(path(QStringLiteral("elsewhere/快照"))).removeRecursively();
    EXPECT_TRUE(waitFor(snapshot.getBakFilesFromLocal()).isEmpty());

    waitFor(snapshot.setSnapshotLocation(DirLocation {snapshotDir(), snapshotDir()}));
    oldSnapshots(3);
    QDir().mkpath(QDir(snapshotDir()).filePath(QStringLiteral("子文件夹")));
    QFile notes(QDir(snapshotDir()).filePath(QStringLiteral("说明.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    EXPECT_FALSE(waitFor(snapshot.checkSpaceUsageLarge()));
    waitFor(snapshot.clearLocalBakFile());
    EXPECT_TRUE(localNames().isEmpty());
    // What is not a snapshot stays.
    EXPECT_EQ(QDir(snapshotDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList {QStringLiteral("子文件夹"), QStringLiteral("说明.txt")}));
}

TEST_F(WriterSnapshotTest, SpaceCheckCountsOnlySnapshotFiles)
{
    QDir().mkpath(QDir(snapshotDir()).filePath(QStringLiteral("deep")));
    // Sparse files: large sizes without the bytes on disk.
    auto sized = [this](const QString &name, qint64 size) {
        QFile file(QDir(snapshotDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    };
    sized(QStringLiteral("other.zip"), WriterSnapshot::spaceLimit);
    sized(QStringLiteral("a.bak"), WriterSnapshot::spaceLimit / 2);
    WriterSnapshot snapshot(&network, &secrets);
    EXPECT_FALSE(waitFor(snapshot.checkSpaceUsageLarge()));
    sized(QStringLiteral("deep/b.bak.gz"), WriterSnapshot::spaceLimit / 2 + 1);
    EXPECT_TRUE(waitFor(snapshot.checkSpaceUsageLarge()));
}

// The copies on the real WebDAV share.
class SnapshotWebdavTest : public SnapshotFixture
{
};

TEST_F(SnapshotWebdavTest, NewSnapshotIsCopiedListedRestoredAndRemoved)
{
    create(11, {{"name", "长篇"}});
    const int library = documents();
    WriterSnapshot snapshot(&network, &secrets);
    configureShare(snapshot);
    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("网盘")));
    EXPECT_EQ(remoteNames(), QStringList {QStringLiteral("网盘.bak")});
    EXPECT_TRUE(lifecycle.prompts.isEmpty());

    const QList<BakFile> remote = waitFor(snapshot.getBakFilesFromWebdav());
    ASSERT_EQ(remote.size(), 1);
    EXPECT_EQ(remote[0].filepath, QStringLiteral("/墨岚创作/网盘.bak"));
    EXPECT_EQ(remote[0].size, FileUtils::parseFileSize(QFileInfo(file).size()));

    switchTo(6);
    waitFor(snapshot.recover(remote[0]));
    EXPECT_EQ(documents(), library);
    EXPECT_TRUE(QFile::exists(QDir(storage().cacheDir()).filePath(QStringLiteral("网盘.bak"))));

    QList<bool> waiting;
    waitFor(snapshot.deleteBakFile(remote[0], [&waiting](bool showing) { waiting << showing; }));
    EXPECT_EQ(waiting, (QList<bool> {true, false}));
    EXPECT_TRUE(remoteNames().isEmpty());
}

struct UploadCase
{
    const char *name;
    ConnectivityResult connection;
    bool onlyWifi;
    bool manual;
    bool uploaded;
    QString toast; // expected toast, or empty
};

class SnapshotUploadRuleTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(SnapshotUploadRuleTest, UploadFollowsConnectionAndWifiRule)
{
    const UploadCase &c = GetParam();
    connectivity.result = c.connection;
    WriterSnapshot snapshot(&network, &secrets);
    configureShare(snapshot);
    waitFor(network.refreshListen());
    ASSERT_TRUE(
        waitUntil([&] { return network.isDisconnectedNow() == (c.connection == ConnectivityResult::none); }));
    if (c.onlyWifi)
        waitFor(kv().setBool(snapshot_keys::webDavOnlyWifi(), true));
    const QString file = waitFor(snapshot.snapshot(c.manual, QStringLiteral("规则")));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(remoteNames().contains(QStringLiteral("规则.bak")), c.uploaded);
    EXPECT_EQ(toasts.contains(c.toast), !c.toast.isEmpty());
    EXPECT_TRUE(lifecycle.prompts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotUploadRuleTest,
    ::testing::Values(UploadCase {"wired automatic", ConnectivityResult::ethernet, false, false, true, {}},
        UploadCase {"wired automatic wifi only", ConnectivityResult::ethernet, true, false, false, {}},
        UploadCase {"wired manual wifi only", ConnectivityResult::ethernet, true, true, true, {}},
        UploadCase {"wifi automatic wifi only", ConnectivityResult::wifi, true, false, true, {}},
        UploadCase {"offline", ConnectivityResult::none, false, true, false,
            QStringLiteral("当前网络不可用，墨岚快照无法上传到网盘")}),
    testkit::CaseName());

TEST_F(SnapshotWebdavTest, FailedUploadKeepsSnapshotAndPromptsOnce)
{
    WriterSnapshot snapshot(&network, &secrets);
    waitFor(snapshot.setWebdavConfig(
        WebdavConfig {QStringLiteral("http://127.0.0.1:%1").arg(WebdavShare::refusedPort()),
            QStringLiteral("u"), QStringLiteral("秘密pw")}));
    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("失败")));
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(waitUntil([&] { return lifecycle.prompts.size() == 1; }));
    EXPECT_TRUE(lifecycle.prompts[0].startsWith(
        QStringLiteral("网盘上传失败|墨岚快照无法上传到网盘，请重新进行网盘WebDav配置。\n失败原因：")));
    EXPECT_FALSE(lifecycle.prompts[0].contains(QStringLiteral("秘密pw")));
}

TEST_F(SnapshotWebdavTest, RemoteOperationsWithoutAccountFail)
{
    WriterSnapshot snapshot(&network, &secrets);
    QString failure;
    try {
        waitFor(snapshot.getBakFilesFromWebdav());
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, QStringLiteral("未配置Webdav信息"));
}

TEST_F(SnapshotWebdavTest, UnreadablePasswordFailsTheUploadNotTheSnapshot)
{
    WriterSnapshot snapshot(&network, &secrets);
    configureShare(snapshot);
    // The password file cannot be read: a folder stands in its place.
    const QString secretFile = path(QStringLiteral("data/secrets.json"));
    QFile::remove(secretFile);
    ASSERT_TRUE(QDir().mkpath(secretFile));
    QString file;
    QString failure;
    try {
        file = waitFor(snapshot.snapshot(false, QStringLiteral("写好")));
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(waitUntil([&] { return lifecycle.prompts.size() == 1; }));
    EXPECT_TRUE(lifecycle.prompts[0].startsWith(QStringLiteral("网盘上传失败|")));
    EXPECT_TRUE(lifecycle.prompts[0].endsWith(QStringLiteral("无法读取密码文件")));
}

struct UserInfoCase
{
    const char *name;
    WebdavConfig typed;
    WebdavConfig kept;
};

class WebdavUserInfoTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<UserInfoCase>
{
};

TEST_P(WebdavUserInfoTest, AccountInAddressLeavesTheAddress)
{
    const UserInfoCase &c = GetParam();
    WriterSnapshot snapshot(&network, &secrets);
    EXPECT_EQ(WriterSnapshot::withoutUserInfo(c.typed), c.kept);
    waitFor(snapshot.setWebdavConfig(c.typed));
    const QString stored = kv().readString(snapshot_keys::webDavConfig(), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("s%403cret"))) << stored.toStdString();
    const std::optional<WebdavConfig> read = waitFor(snapshot.getWebdavConfig());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Snapshot, WebdavUserInfoTest,
    ::testing::Values(UserInfoCase {"account fills empty fields",
                          {QStringLiteral("https://ann:s%403cret@dav.example.com/dav"), {}, {}},
                          {QStringLiteral("https://dav.example.com/dav"), QStringLiteral("ann"),
                              QStringLiteral("s@3cret")}},
        UserInfoCase {"typed fields win",
            {QStringLiteral("https://ann:s3cret@dav.example.com/dav"), QStringLiteral("bob"),
                QStringLiteral("pw")},
            {QStringLiteral("https://dav.example.com/dav"), QStringLiteral("bob"), QStringLiteral("pw")}},
        UserInfoCase {"address without scheme",
            {QStringLiteral("ann:s3cret@dav.example.com:8080/dav"), {}, {}},
            {QStringLiteral("dav.example.com:8080/dav"), QStringLiteral("ann"), QStringLiteral("s3cret")}},
        UserInfoCase {"plain address kept as typed",
            {QStringLiteral("dav.example.com/墨岚"), QStringLiteral("ann"), QStringLiteral("s3cret")},
            {QStringLiteral("dav.example.com/墨岚"), QStringLiteral("ann"), QStringLiteral("s3cret")}}),
    testkit::CaseName());

TEST_F(SnapshotWebdavTest, AccountTypedIntoTheAddressReachesTheShare)
{
    WriterSnapshot snapshot(&network, &secrets);
    QString address = WebdavShare::url();
    address.replace(QStringLiteral("://"),
        QStringLiteral("://") + WebdavShare::user() + QLatin1Char(':') + WebdavShare::password()
            + QLatin1Char('@'));
    waitFor(snapshot.checkWebdavConfig(WebdavConfig {address, {}, {}}));
}
