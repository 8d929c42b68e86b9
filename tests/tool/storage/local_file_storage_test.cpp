#include "testkit/scoped_environment.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "testkit/without_root.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A temporary folder for tests that are not fixtures of their own.
struct TempHome
{
    QTemporaryDir dir;
    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
};

class LocalFileStorageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        files.setFolders(path("data"), path("cache/Zerapond"), path("docs"));
    }

    LocalFileStorage files;
};

} // namespace

TEST_F(LocalFileStorageTest, PathsOfTheFramesFiles)
{
    EXPECT_EQ(files.getCacheFile("a.json"), path("cache/Zerapond/a.json"));
    EXPECT_EQ(files.getLogFile("x.txt"), path("data/log/x.txt"));
    EXPECT_EQ(files.getFeaturePath(Feature::appFont), path("data/app/font"));
    EXPECT_EQ(files.getFeaturePath(Feature::writeBackground), path("data/write/background"));
    EXPECT_EQ(featureName(Feature::writeBackground), QStringLiteral("Feature.writeBackground"));
    EXPECT_FALSE(QDir(path("data/app/font")).exists());
    EXPECT_EQ(waitFor(files.getFeatureDirectory(Feature::appFont)), path("data/app/font"));
    EXPECT_TRUE(QDir(path("data/app/font")).exists());
}

TEST_F(LocalFileStorageTest, CacheFolderIsPrivateToTheUser)
{
    EXPECT_TRUE(QDir(path("cache/Zerapond")).exists());
    const auto permissions = QFile::permissions(path("cache/Zerapond"));
    EXPECT_FALSE(permissions & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup));
}

TEST_F(LocalFileStorageTest, CacheSizeAndClearing)
{
    writeText(path("cache/Zerapond/lifecycle/a"), QByteArray(1000, 'a'));
    writeText(path("cache/Zerapond/b"), QByteArray(536, 'b'));
    writeText(path("data/log/zerapond_x.txt"), QByteArray(512, 'c'));
    writeText(path("data/keep.db"), QByteArray(4096, 'd'));
    EXPECT_EQ(waitFor(files.calCacheSize()), 2048);
    EXPECT_EQ(waitFor(files.getCacheSizeInfo()), QStringLiteral("2 K"));
    waitFor(files.clearCache());
    EXPECT_EQ(waitFor(files.calCacheSize()), 0);
    EXPECT_TRUE(QDir(path("cache/Zerapond")).exists());
    EXPECT_TRUE(QDir(path("data/log")).exists());
    EXPECT_EQ(readText(path("data/keep.db")).size(), 4096);
}

TEST_F(LocalFileStorageTest, OldSnapshotsMoveToTheDocumentsFolder)
{
    writeText(path("data/write/backup/1.zip"), "one");
    writeText(path("data/write/backup/2.zip"), "two");
    writeText(path("docs/快照/2.zip"), "stale");
    waitFor(files.transformOldBackup());
    EXPECT_EQ(readText(path("docs/快照/1.zip")), "one");
    EXPECT_EQ(readText(path("docs/快照/2.zip")), "two");
    EXPECT_FALSE(QDir(path("data/write/backup")).exists());
    waitFor(files.transformOldBackup()); // nothing left to do
    EXPECT_EQ(readText(path("docs/快照/1.zip")), "one");
}

TEST_F(LocalFileStorageTest, WithoutDocumentsFolderOldSnapshotsStay)
{
    LocalFileStorage noDocuments;
    noDocuments.setFolders(path("data"), path("cache/Zerapond"), std::nullopt);
    writeText(path("data/write/backup/1.zip"), "one");
    waitFor(noDocuments.transformOldBackup());
    EXPECT_EQ(readText(path("data/write/backup/1.zip")), "one");
}

TEST(LocalFileStoragePlatformTest, PreInitFindsPerUserFolders)
{
    // The per-user folders come from XDG_DATA_HOME and XDG_CACHE_HOME, which the test main points into
    // the build tree (the test mode of QStandardPaths would use the real home folder instead).
    const QString cacheRoot = qEnvironmentVariable("XDG_CACHE_HOME");
    ASSERT_FALSE(cacheRoot.isEmpty());
    const QString zerapond = QDir(cacheRoot).filePath("Zerapond");
    QDir().mkpath(zerapond);
    QFile::setPermissions(
        zerapond, QFile::permissions(zerapond) | QFileDevice::ReadOther | QFileDevice::WriteOther);
    LocalFileStorage files;
    waitFor(files.preInit());
    EXPECT_TRUE(files.dataDir().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(files.cacheDir(), zerapond);
    EXPECT_FALSE(files.cacheDir().startsWith(QDir::tempPath())) << "not in the machine-wide temporary folder";
    EXPECT_EQ(QFile::permissions(zerapond)
            & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
        QFileDevice::Permissions());
}

// Without a per-user cache folder the run caches in a folder of its own in the temporary folder: what
// it cached there (covers, the author's pictures) goes with the storage that made it, and only then.
TEST_F(LocalFileStorageTest, ARunsOwnCacheFolderGoesWithTheStorageThatMadeIt)
{
    struct Case
    {
        const char *name;
        // Ends what the storage that made the folder started; the folder must be gone afterwards.
        // `made` is that storage; `check` is called where the folder must still be there.
        std::function<void(std::optional<LocalFileStorage> &made, const std::function<void()> &check)> end;
    };
    const Case cases[] {
        {"the storage goes",
            [](std::optional<LocalFileStorage> &made, const std::function<void()> &) { made.reset(); }},
        {"the folders given to another storage (as to the worker), which goes first",
            [](std::optional<LocalFileStorage> &made, const std::function<void()> &check) {
                {
                    LocalFileStorage worker;
                    worker.setFolders(made->dataDir(), made->cacheDir(), made->documentDir());
                }
                check();
                made.reset();
            }},
        {"moved into another storage",
            [](std::optional<LocalFileStorage> &made, const std::function<void()> &check) {
                std::optional<LocalFileStorage> moved(std::move(*made));
                made.reset();
                check();
                moved.reset();
            }},
        {"the folders found again with a per-user cache",
            [this](std::optional<LocalFileStorage> &made, const std::function<void()> &) {
                ScopedEnvironment perUser;
                perUser.set("XDG_CACHE_HOME", path("cache-found-later"));
                waitFor(made->preInit());
                EXPECT_EQ(made->cacheDir(), path("cache-found-later/Zerapond"));
            }},
        {"moved over another storage, which is then reset as the process-wide one is",
            [](std::optional<LocalFileStorage> &made, const std::function<void()> &check) {
                LocalFileStorage other;
                other = std::move(*made);
                made.reset();
                check();
                other = LocalFileStorage();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("XDG_CACHE_HOME", std::nullopt);
        environment.set("HOME", QStringLiteral("relative-home"));
        environment.set("XDG_DATA_HOME", path("data"));
        environment.set("TMPDIR", path("tmp"));
        ASSERT_TRUE(QDir().mkpath(path("tmp")));
        std::optional<LocalFileStorage> made(std::in_place);
        waitFor(made->preInit());
        const QString cache = made->cacheDir();
        ASSERT_TRUE(cache.startsWith(path("tmp/"))) << cache.toStdString();
        writeText(QDir(cache).filePath("covers/1.jpg"), "the author's cover");
        const auto stillThere
            = [&cache] { EXPECT_EQ(readText(QDir(cache).filePath("covers/1.jpg")), "the author's cover"); };
        c.end(made, stillThere);
        EXPECT_FALSE(QFileInfo::exists(cache)) << cache.toStdString();
        const QStringList left
            = QDir(path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(), "") << "left in the temporary folder";
    }
}

// The data folder (the author's databases) is found by an absolute path only: a relative one would
// follow the working folder (started elsewhere, the bookshelf looks empty), and without a home there
// is none. Where one is absolute, the folder is where Qt puts the program's data.
TEST_F(LocalFileStorageTest, TheDataFolderIsFoundByAnAbsolutePathOrNotAtAll)
{
    struct Case
    {
        const char *name;
        // HOME and XDG_DATA_HOME; "@" stands for the test's folder, nullptr for unset.
        const char *home;
        const char *data;
        const char *organisation;
        // Below the test's folder (an absolute path as it is); nullptr when the start is refused.
        const char *folder;
        // Qt 6.4 finds the same folder (it takes a relative XDG_DATA_HOME as it is).
        bool likeQt = true;
    };
    const Case cases[] {
        {"a home", "@/home", nullptr, "", "home/.local/share/test_tool"},
        {"a home with a trailing slash", "@/home/", nullptr, "", "home/.local/share/test_tool"},
        {"an absolute XDG_DATA_HOME", "@/home", "@/xdg-data", "", "xdg-data/test_tool"},
        {"an absolute XDG_DATA_HOME without a home", nullptr, "@/xdg-data", "", "xdg-data/test_tool"},
        {"an organisation's part", "@/home", "@/xdg-data", "Zerapond", "xdg-data/Zerapond/test_tool"},
        {"a relative XDG_DATA_HOME with an absolute home", "@/home", "xdg-data", "",
            "home/.local/share/test_tool", false},
        {"an empty XDG_DATA_HOME", "@/home", "", "", "home/.local/share/test_tool"},
        {"a relative home", "home", nullptr, "", nullptr},
        {"a relative home and a relative XDG_DATA_HOME", "home", "xdg-data", "", nullptr},
        {"no home", nullptr, nullptr, "", nullptr},
        {"an empty home", "", nullptr, "", nullptr},
        {"the root as home", "/", nullptr, "", "/.local/share/test_tool"},
        {"the root as XDG_DATA_HOME", "@/home", "/", "", "/test_tool"},
        {"the root as XDG_DATA_HOME with an organisation", "@/home", "/", "Zerapond", "/Zerapond/test_tool"},
    };
    const auto value = [this](const char *text) -> std::optional<QString> {
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text).replace(QLatin1Char('@'), home());
    };
    const auto below = [this](const char *folder) {
        return folder[0] == '/' ? QString::fromUtf8(folder) : path(QString::fromUtf8(folder));
    };
    const QString application = QCoreApplication::applicationName();
    ASSERT_EQ(application, QStringLiteral("test_tool")) << "the cases name the binary";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("HOME", value(c.home));
        environment.set("XDG_DATA_HOME", value(c.data));
        environment.set("XDG_CACHE_HOME", path("cache"));
        const QString organisation = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QString::fromUtf8(c.organisation));
        const QString qtFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        LocalFileStorage found;
        try {
            waitFor(found.preInit());
        } catch (const AppException &e) {
            EXPECT_TRUE(c.folder == nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法确定程序的数据文件夹")))
                << e.message().toStdString();
        }
        QCoreApplication::setOrganizationName(organisation);
        if (!c.folder) {
            EXPECT_FALSE(found.isReady());
            continue;
        }
        ASSERT_TRUE(found.isReady());
        EXPECT_EQ(found.dataDir().toStdString(), below(c.folder).toStdString());
        if (c.likeQt) {
            EXPECT_EQ(found.dataDir().toStdString(), QDir::cleanPath(qtFolder).toStdString())
                << "where Qt puts it";
        }
    }
}

// The documents folder (snapshots, the manuscript store) is found by an absolute path only, as the
// data folder is: a relative one would follow the working folder, and without one there is none (the
// snapshots stay in the data folder). Where the home and the entry are absolute, it is Qt's folder.
TEST_F(LocalFileStorageTest, TheDocumentsFolderIsFoundByAnAbsolutePathOrNotAtAll)
{
    struct Case
    {
        const char *name;
        // HOME and XDG_CONFIG_HOME; "@" stands for the test's folder, nullptr for unset.
        const char *home;
        const char *config;
        // user-dirs.dirs in the config folder the case means ("@/home/.config" without an absolute
        // XDG_CONFIG_HOME); nullptr for none.
        const char *userDirs;
        // Below the test's folder (an absolute path as it is); nullptr for none.
        const char *folder;
        // Qt 6.4 finds the same folder.
        bool likeQt = true;
    };
    const Case cases[] {
        {"a home", "@/home", nullptr, nullptr, "home/Documents"},
        {"a home with a trailing slash", "@/home/", nullptr, nullptr, "home/Documents"},
        {"the entry in the home's config folder", "@/home", nullptr,
            "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "home/文档"},
        {"the entry in an absolute XDG_CONFIG_HOME", "@/home", "@/config",
            "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "home/文档"},
        {"an absolute entry with a trailing slash", "@/home", "@/config",
            "XDG_DOCUMENTS_DIR=\"@/shared/docs/\"\n", "shared/docs"},
        {"an entry without quotes", "@/home", "@/config", "XDG_DOCUMENTS_DIR=$HOME/docs\n", "home/docs"},
        {"the last entry", "@/home", "@/config",
            "XDG_DOCUMENTS_DIR=\"$HOME/a\"\n# XDG_DOCUMENTS_DIR=\"$HOME/b\"\nXDG_DOCUMENTS_DIR=\"$HOME/c\"\n",
            "home/c"},
        {"other entries only", "@/home", "@/config", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "home/Documents"},
        {"CR LF line ends", "@/home", nullptr,
            "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\r\nXDG_MUSIC_DIR=\"$HOME/音乐\"\r\n", "home/文档"},
        {"a byte-order mark before the entry", "@/home", nullptr,
            "\xEF\xBB\xBFXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "home/文档"},
        {"an absolute entry without a home", nullptr, "@/config", "XDG_DOCUMENTS_DIR=\"@/shared/docs\"\n",
            "shared/docs"},
        {"a relative entry", "@/home", "@/config", "XDG_DOCUMENTS_DIR=\"docs\"\n", "home/Documents", false},
        {"a relative XDG_CONFIG_HOME", "@/home", "config", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "home/文档",
            false},
        {"an entry in the home without a home", nullptr, "@/config", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
            nullptr, false},
        {"a relative home", "home", nullptr, nullptr, nullptr, false},
        {"a relative home and an absolute XDG_CONFIG_HOME", "home", "@/config", nullptr, nullptr, false},
        {"no home", nullptr, nullptr, nullptr, nullptr, false},
        {"an empty home", "", nullptr, nullptr, nullptr, false},
        // Qt 6.4 joins the root and the folder into "//Documents".
        {"the root as home", "/", nullptr, nullptr, "/Documents", false},
        {"the entry in the root as home", "/", "@/config", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "/文档",
            false},
        {"the root as home's entry without quotes", "/", "@/config", "XDG_DOCUMENTS_DIR=$HOME/docs\n",
            "/docs", false},
    };
    const auto value = [this](const char *text) -> std::optional<QString> {
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text).replace(QLatin1Char('@'), home());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString configFolder = c.config && c.config[0] == '@' ? *value(c.config) : path("home/.config");
        QFile::remove(QDir(configFolder).filePath("user-dirs.dirs"));
        if (c.userDirs)
            // The bytes as they are: a text would lose a leading byte-order mark.
            writeText(QDir(configFolder).filePath("user-dirs.dirs"),
                QByteArray(c.userDirs).replace('@', home().toUtf8()));
        ScopedEnvironment environment;
        environment.set("HOME", value(c.home));
        environment.set("XDG_CONFIG_HOME", value(c.config));
        environment.set("XDG_DATA_HOME", path("data"));
        environment.set("XDG_CACHE_HOME", path("cache"));
        const QString qtFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        LocalFileStorage found;
        waitFor(found.preInit());
        const std::optional<QString> expected = !c.folder ? std::nullopt
            : c.folder[0] == '/'                          ? std::optional(QString::fromUtf8(c.folder))
                                                          : std::optional(path(QString::fromUtf8(c.folder)));
        EXPECT_EQ(
            found.documentDir().value_or("<none>").toStdString(), expected.value_or("<none>").toStdString());
        if (c.likeQt) {
            EXPECT_EQ(found.documentDir().value_or("<none>").toStdString(), qtFolder.toStdString())
                << "where Qt finds it";
        }
    }
}

// Without a per-user cache folder a run that cannot make its own says so, with the temporary folder
// it tried.
TEST_F(LocalFileStorageTest, ARunThatCannotMakeItsCacheFolderSaysWhere)
{
    struct Case
    {
        const char *name;
        // TMPDIR below the test's folder; `file` makes it a file.
        const char *temporary;
        bool file;
    };
    const Case cases[] {
        {"the temporary folder is a file", "tmp-file", true},
        {"the temporary folder does not exist", "missing/tmp", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString temporary = path(QString::fromUtf8(c.temporary));
        if (c.file)
            writeText(temporary, "not a folder");
        ScopedEnvironment environment;
        environment.set("XDG_CACHE_HOME", std::nullopt);
        environment.set("HOME", QStringLiteral("relative-home"));
        environment.set("XDG_DATA_HOME", path("data"));
        environment.set("TMPDIR", temporary);
        LocalFileStorage found;
        try {
            waitFor(found.preInit());
            ADD_FAILURE() << "started with the cache in " << found.cacheDir().toStdString();
        } catch (const AppException &e) {
            EXPECT_EQ(e.message().toStdString(),
                (QStringLiteral("无法创建缓存文件夹：") + temporary).toStdString());
        }
        const QStringList atRoot
            = QDir(QStringLiteral("/")).entryList({QStringLiteral("Zerapond-cache-*")}, QDir::Dirs);
        EXPECT_EQ(atRoot.join(QStringLiteral(", ")).toStdString(), "") << "never in /";
    }
}

// A storage that knows no folders fails every use of them: one never started, and one whose folders
// went to another (its emptied paths would name the working folder, and clearing its cache would
// empty that).
TEST(LocalFileStorageUnsetTest, FoldersBeforeStartFail)
{
    struct Case
    {
        const char *name;
        std::function<void(LocalFileStorage &unset, LocalFileStorage &other, const QString &folder)> make;
    };
    const Case cases[] {
        {"never started", [](LocalFileStorage &, LocalFileStorage &, const QString &) {}},
        {"moved into another",
            [](LocalFileStorage &unset, LocalFileStorage &, const QString &folder) {
                unset.setFolders(folder + "/data", folder + "/cache", folder + "/documents");
                const LocalFileStorage moved(std::move(unset));
                EXPECT_EQ(moved.cacheDir(), folder + "/cache");
            }},
        {"moved over another",
            [](LocalFileStorage &unset, LocalFileStorage &other, const QString &folder) {
                unset.setFolders(folder + "/data", folder + "/cache", folder + "/documents");
                other = std::move(unset);
                EXPECT_EQ(other.documentDir(), folder + "/documents");
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        LocalFileStorage unset;
        LocalFileStorage other;
        c.make(unset, other, folder.path());
        EXPECT_FALSE(unset.isReady());
        EXPECT_THROW(unset.dataDir(), AppException);
        EXPECT_THROW(unset.cacheDir(), AppException);
        EXPECT_THROW(unset.documentDir(), AppException);
        EXPECT_THROW(unset.getCacheFile("a"), AppException);
    }
}

// A cache folder the program cannot use is logged, and whatever is in its place is left as it is.
TEST(LocalFileStorageCacheTest, UnusableCacheFolderIsLoggedAndLeftAlone)
{
    TempHome home;
    storage().setFolders(home.path("app"), home.path("app-cache"), std::nullopt); // where the log goes
    QDir().mkpath(home.path("app/log"));
    QFile::setPermissions(home.path("app/log"), QFileDevice::Permissions(0x7777)); // open to "nobody" too
    const auto fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    const auto folderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Nobody may write it, its owner included (the owner when the tests do not run as root).
    const auto readOnlyFolder
        = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Case
    {
        const char *name;
        bool file;
        const char *logged;
    } cases[] = {
        {"a file in its place", true, "is not a folder"},
        {"a folder this user may not write", false, "cannot be written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cache = home.path(QString::fromLatin1(c.name));
        if (c.file)
            writeText(cache, "someone else's file");
        else
            QDir().mkpath(cache);
        QFile::setPermissions(cache, c.file ? fileMode : readOnlyFolder);
        QFile::setPermissions(home.path(QString()), folderMode);
        {
            WithoutRoot unprivileged;
            ASSERT_TRUE(unprivileged.holds());
            LocalFileStorage files;
            files.setFolders(home.path("data"), cache, std::nullopt);
        }
        const auto modeBits = QFileDevice::Permissions(0x7077); // owner, group, other; not this user's
        EXPECT_EQ(QFile::permissions(cache) & modeBits, c.file ? fileMode : readOnlyFolder);
        if (c.file) {
            EXPECT_EQ(readText(cache), "someone else's file");
        }
        CommonLog::flush();
        EXPECT_TRUE(readText(CommonLog::currentLogFile()).contains(c.logged));
    }
}

// A start closes what an older version left open to others: the data folder at once, then the whole
// tree below it and the folders the program makes in the documents folder; a folder of the author's
// own choosing there is left as it is.
TEST_F(LocalFileStorageTest, AStartClosesTheProgramsOwnFilesToOthers)
{
    ScopedEnvironment environment;
    environment.set("HOME", path("home"));
    environment.set("XDG_CONFIG_HOME", path("home/.config"));
    environment.set("XDG_DATA_HOME", path("xdg-data"));
    environment.set("XDG_CACHE_HOME", path("cache"));
    const QString organisation = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QString());
    const QString data = path("xdg-data/") + QCoreApplication::applicationName();
    const QString documents = path("home/Documents");
    struct Entry
    {
        QString path;
        bool folder;
        QFileDevice::Permissions after;
    };
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions file
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileDevice::Permissions open = file | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions openFolder = folder | QFileDevice::ReadGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const Entry entries[] {
        {data, true, folder},
        {data + "/settings.json", false, file},
        {data + "/db", true, folder},
        {data + "/db/writer_database_0.db", false, file},
        {data + "/log", true, folder},
        {data + "/log/zerapond_2024-01-01.txt", false, file},
        {documents + "/快照", true, folder},
        {documents + "/快照/墨岚快照.bak", false, file},
        {documents + "/存稿", true, folder},
        {documents + "/存稿/山海记", true, folder},
        {documents + "/存稿/山海记/第一章.txt", false, file},
        {documents + "/我的书稿", true, openFolder},
        {documents + "/我的书稿/大纲.txt", false, open},
    };
    for (const Entry &e : entries) {
        if (e.folder) {
            ASSERT_TRUE(QDir().mkpath(e.path));
            ASSERT_TRUE(QFile::setPermissions(e.path, openFolder));
        } else {
            writeText(e.path, "old");
            ASSERT_TRUE(QFile::setPermissions(e.path, open));
        }
    }
    LocalFileStorage found;
    waitFor(found.preInit());
    QCoreApplication::setOrganizationName(organisation);
    ASSERT_EQ(found.dataDir(), data);
    EXPECT_EQ(QFile::permissions(data), folder) << "closed before anything else runs";
    EXPECT_TRUE(waitUntil([&] {
        for (const Entry &e : entries) {
            if (QFile::permissions(e.path) != e.after)
                return false;
        }
        return true;
    }));
    for (const Entry &e : entries)
        EXPECT_EQ(QFile::permissions(e.path), e.after) << e.path.toStdString();
}
