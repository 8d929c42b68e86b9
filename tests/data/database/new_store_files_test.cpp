#include "data/database/index/index_store.h"
#include "data/database/new_store_files.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/test_step.h"
#include "testkit/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

class NoUserEffects : public UserDatabaseEffects
{
public:
    void forceGuestStart() override { }
    void scheduleArchiveReset(int) override { }
    void removeSetting(const QString &) override { }
};

// The schema and version of a database file, read without changing it.
QString schemaOf(const QString &path)
{
    SqliteOpenOptions options;
    options.readOnly = true;
    options.create = false;
    SqliteDatabase db(path, options);
    QString schema = QStringLiteral("version %1\n").arg(db.userVersion());
    SqliteStatement rows = db.prepare(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (rows.step())
        schema += rows.columnText(0) + QLatin1Char(' ') + rows.columnText(1) + QLatin1Char(' ')
            + rows.columnText(2) + QLatin1Char('\n');
    return schema;
}

QString journalModeOf(const QString &path)
{
    SqliteOpenOptions options;
    options.readOnly = true;
    options.create = false;
    SqliteDatabase db(path, options);
    return db.journalMode();
}

// The files as the stores make them themselves when they open in an empty data folder.
struct MadeByTheStores
{
    QTemporaryDir home;
    QString user, writer, indexes, names;

    MadeByTheStores()
    {
        NoUserEffects effects;
        UserDatabase::init(home.path(), effects);
        WriterDatabaseUi::init(home.path(), 0);
        user = schemaOf(UserDatabase::instance().dbPath());
        writer = schemaOf(WriterDatabaseUi::db().dbPath());
        indexes = schemaOf(WriterDatabaseUi::indexes()->path());
        names = schemaOf(RandomNameDatabase::init(home.path()).dbPath());
        RandomNameDatabase::closeDb();
        WriterDatabaseUi::closeAll();
        UserDatabase::closeDb();
    }
};

const MadeByTheStores &madeByTheStores()
{
    static const MadeByTheStores made;
    return made;
}

// What a start leaves in the data folder, whole or cut short at any point.
struct LeftState
{
    const char *name;
    std::function<void(const QString &home)> leave;
    bool makes; // whether make() finds no "db" and makes it
};

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A list of `rows` random names, as the program's list is written, beside the data folders.
QString nameList(const QString &folder, int rows)
{
    QString text = QStringLiteral("type,location,category,condition,content\r\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("6,0,,,兽%1\r\n").arg(i);
    const QString file = QDir(folder).filePath(QStringLiteral("names.csv"));
    write(file, text.toUtf8());
    return file;
}

qint64 nameCount(const QString &path)
{
    SqliteOpenOptions options;
    options.readOnly = true;
    options.create = false;
    SqliteDatabase db(path, options);
    SqliteStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM `random_name`"));
    return count.step() ? count.columnInt64(0) : -1;
}

const LeftState leftStates[] = {
    {"an empty data folder", [](const QString &) {}, true},
    {"no data folder at all", [](const QString &home) { QDir(home).removeRecursively(); }, true},
    {"a db folder cut short while made aside",
        [](const QString &home) {
            write(home + QStringLiteral("/.db.new-a1b2c3/user_database.db"), QByteArray(100, 'x'));
            write(home + QStringLiteral("/.db.new-a1b2c3/user_database.db-journal"), QByteArray(10, 'y'));
        },
        true},
    {"the indexes moved in, the db folder still aside",
        [](const QString &home) {
            NewStoreFiles::make(home, 0, nameList(home + QStringLiteral("/.."), 3));
            ASSERT_TRUE(QDir(home + QStringLiteral("/db"))
                            .rename(home + QStringLiteral("/db"), home + QStringLiteral("/.db.new-d4e5f6")));
        },
        true},
    {"an indexes folder cut short while made aside",
        [](const QString &home) {
            write(home + QStringLiteral("/.indexes.new-g7h8i9/writer_indexes_0.db"), QByteArray(7, 'z'));
        },
        true},
    {"a db folder already there", [](const QString &home) { QDir().mkpath(home + QStringLiteral("/db")); },
        false},
};

class NewStoreFilesTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<LeftState>
{
protected:
    void TearDown() override
    {
        WriterDatabaseUi::closeAll();
        UserDatabase::closeDb();
    }
};

// A step of the kill test, in the folder that test gives.
class NewStoreFilesStepTest : public TempHomeTest
{
};

} // namespace

// Whatever an earlier start left, the next one makes what is missing aside, moves it in whole, and
// the stores open files of the schema they make themselves, with nothing left aside.
TEST_P(NewStoreFilesTest, MakesWholeStoresFromWhatAStartLeft)
{
    const QString data = path(QStringLiteral("data"));
    QDir().mkpath(data);
    GetParam().leave(data);
    const QString list = nameList(TempHomeTest::home(), 4500);
    const bool made = waitFor(NewStoreFiles::prepare(data, 0, list));
    EXPECT_EQ(made, GetParam().makes);
    EXPECT_FALSE(NewStoreFiles::make(data, 0, list)) << "made once";
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral(".*.new-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    if (!GetParam().makes)
        return;
    const QString user = data + QStringLiteral("/db/user_database.db");
    const QString writer = data + QStringLiteral("/db/writer_database_0.db");
    const QString indexes = data + QStringLiteral("/indexes/writer_indexes_0.db");
    const QString names = data + QStringLiteral("/db/random_time_database.db");
    for (const QString &file : {user, writer, indexes, names}) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << "every write is in the file";
        EXPECT_EQ(journalModeOf(file), QStringLiteral("wal"));
    }
    EXPECT_EQ(schemaOf(user), madeByTheStores().user);
    EXPECT_EQ(schemaOf(writer), madeByTheStores().writer);
    EXPECT_EQ(schemaOf(indexes), madeByTheStores().indexes);
    EXPECT_EQ(schemaOf(names), madeByTheStores().names);
    EXPECT_EQ(nameCount(names), 4500) << "the whole list, in batches";
    EXPECT_EQ(QFile(data + QStringLiteral("/account.key")).size(), 32);
    // The stores open them as their own.
    NoUserEffects effects;
    UserDatabase::init(data, effects);
    WriterDatabaseUi::init(data, 0);
    EXPECT_EQ(WriterDatabaseUi::db().dbPath(), writer);
    EXPECT_TRUE(WriterDatabaseUi::indexes()->isOpen());
}

INSTANTIATE_TEST_SUITE_P(States, NewStoreFilesTest, ::testing::ValuesIn(leftStates),
    [](const auto &info) { return testkit::identifier(info.param.name); });

// The step: makes the store files of one data folder after another under its home, saying so after
// each, until it is killed.
TEST_F(NewStoreFilesStepTest, DISABLED_MakesUntilKilled)
{
    const QString list = nameList(home(), 4500);
    for (int run = 0;; ++run) {
        NewStoreFiles::make(path(QStringLiteral("run%1").arg(run)), 0, list);
        std::printf("made %d\n", run);
        std::fflush(stdout);
    }
}

// kill -9 while the files are being made: each data folder holds whole stores or none, and the next
// start makes what is missing.
TEST(KilledNewStoreFilesTest, LeaveWholeStoresOrNone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        TestStep step(QStringLiteral("NewStoreFilesStepTest.DISABLED_MakesUntilKilled"), home.path());
        // Killed wherever it is once four folders are made: it never ends of its own accord.
        step.waitForLine(QStringLiteral("made 3"));
        ASSERT_TRUE(step.killHard()) << step.output().toStdString();
    }
    const QStringList runs = QDir(home.path()).entryList({QStringLiteral("run*")}, QDir::Dirs);
    ASSERT_GE(runs.size(), 4);
    for (const QString &run : runs) {
        const QString data = QDir(home.path()).filePath(run);
        const QString db = data + QStringLiteral("/db");
        if (QFileInfo::exists(db)) {
            // Moved in only whole: every file there is a finished store.
            EXPECT_EQ(schemaOf(db + QStringLiteral("/user_database.db")), madeByTheStores().user);
            EXPECT_EQ(schemaOf(db + QStringLiteral("/writer_database_0.db")), madeByTheStores().writer);
            EXPECT_EQ(nameCount(db + QStringLiteral("/random_time_database.db")), 4500);
        }
        NewStoreFiles::make(data, 0, QDir(home.path()).filePath(QStringLiteral("names.csv")));
        EXPECT_EQ(schemaOf(db + QStringLiteral("/user_database.db")), madeByTheStores().user)
            << run.toStdString();
        EXPECT_EQ(schemaOf(db + QStringLiteral("/writer_database_0.db")), madeByTheStores().writer);
        EXPECT_EQ(schemaOf(data + QStringLiteral("/indexes/writer_indexes_0.db")), madeByTheStores().indexes);
        EXPECT_EQ(nameCount(db + QStringLiteral("/random_time_database.db")), 4500);
        EXPECT_TRUE(QDir(data).entryList({QStringLiteral(".*.new-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    }
}
