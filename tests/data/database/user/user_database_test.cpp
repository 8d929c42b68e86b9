/*
 * Checks the account database from opening to reading: a fresh file, files of older versions
 * brought up to version 9, and the rules the DAO applies to rows and tokens. Older files are
 * written directly through SqliteDatabase before UserDatabase::init opens them and runs the steps
 * from their version. UserDatabase is one shared instance, so a test that wants the file opened
 * anew has to call closeDb first. Side effects of the steps land in the recording effects object.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Keeps the delays and setting keys in call order, so a test can check both which steps asked for
// something and in what sequence.
class RecordingUserEffects : public UserDatabaseEffects
{
public:
    int guestStarts = 0;
    QList<int> archiveResets;
    QStringList removedSettings;

    void forceGuestStart() override { ++guestStarts; }
    void scheduleArchiveReset(int delayMs) override { archiveResets << delayMs; }
    void removeSetting(const QString &key) override { removedSettings << key; }
};

class UserDatabaseTest : public TempHomeTest
{
protected:
    // The instance outlives the fixture; left open, it would still hold this test's folder when
    // the next test calls init.
    void TearDown() override { UserDatabase::closeDb(); }

    QString dbFile() const { return path(QStringLiteral("db/user_database.db")); }

    // Writes an account file of an older version with one or two rows.
    void writeFixture(int version, const QStringList &statements)
    {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(path(QStringLiteral("db")));
        SqliteOpenOptions options;
        // Without a write-ahead log the fixture is a single plain file.
        options.wal = false;
        SqliteDatabase db(dbFile(), options);
        for (const QString &sql : statements)
            db.exec(sql);
        // init picks its upgrade steps by this number, so it has to match the columns the
        // statements built. The connection closes on return, before the test calls init.
        db.setUserVersion(version);
    }

    // Reads past the DAO, so it shows the text as stored, still protected. The column name is put
    // into the SQL because a name cannot be bound as a parameter. A missing row gives an empty
    // string, just as an empty value does.
    QString rawColumn(const QString &column, qint64 uid)
    {
        SqliteStatement s = UserDatabase::instance().database().prepare(
            QStringLiteral("SELECT `%1` FROM `account` WHERE `uid` = ?1").arg(column));
        s.bind(1, std::int64_t(uid));
        return s.step() ? s.columnText(0) : QString();
    }

    RecordingUserEffects effects;
};

// The rights and the balance are all above 0, so a column that is lost or swapped shows up when a
// whole record is compared. The token is one repeated letter, which makes any piece of it easy to
// find in a stored value.
AccountPo sampleUser(qint64 uid)
{
    AccountPo a;
    a.uid = uid;
    a.token = QString(60, QLatin1Char('t'));
    a.sToken = QStringLiteral("short-token-123");
    a.sRefreshAt = 1700000000000;
    a.registerTime = 1600000000000;
    a.channel = QStringLiteral("push.example:1883");
    a.name = QStringLiteral("青山");
    a.vipType = 2;
    a.expiredAt = 1800000000000;
    a.cloudSize = 3;
    a.deviceCount = 1;
    a.historyCount = 4;
    a.ambientSoundType = 1;
    a.voiceReadingType = 1;
    a.ling = 88;
    return a;
}

// The 13 columns of version 1. Later columns are added on top of this table by the tests, in the
// same way an upgraded file gets them.
const QString v1Table = QStringLiteral(
    "CREATE TABLE `account` (`uid` INTEGER NOT NULL, `token` TEXT NOT NULL, `registerTime` INTEGER NOT NULL, "
    "`name` TEXT NOT NULL, `avatar` TEXT NOT NULL, `gender` INTEGER NOT NULL, `birthday` TEXT NOT NULL, "
    "`phone` TEXT NOT NULL, `email` TEXT NOT NULL, `qq` TEXT NOT NULL, `wx` TEXT NOT NULL, `wb` TEXT NOT "
    "NULL, "
    "`expiredAt` INTEGER NOT NULL, PRIMARY KEY (`uid`))");
// Takes the uid and then the token; the other values are fixed, and the upgrade test looks for the
// name again afterwards.
const QString v1Row
    = QStringLiteral("INSERT INTO `account` VALUES (%1, '%2', 1500000000000, '旧名', 'a.png', 1, "
                     "'2000-01-01', '138', 'e@x', 'q', 'w', 'b', 0)");

} // namespace

// A new file is created at version 9 directly, so none of the upgrade side effects may appear.
TEST_F(UserDatabaseTest, FreshFileHasTheTableInOrderAndVersionNine)
{
    UserDatabase::init(home(), effects);
    auto &db = UserDatabase::instance().database();
    EXPECT_EQ(db.userVersion(), 9);
    EXPECT_EQ(db.columnNames(QStringLiteral("account")),
        QStringList({"uid", "token", "sToken", "sRefreshAt", "registerTime", "channel", "name", "avatar",
            "gender", "birthday", "phone", "email", "qq", "wx", "wb", "apple", "vipType", "expiredAt",
            "cloudSize", "deviceCount", "historyCount", "ambientSoundType", "voiceReadingType", "ling"}));
    EXPECT_EQ(effects.guestStarts, 0);
    EXPECT_TRUE(effects.archiveResets.isEmpty());
    // Opening the same folder again keeps the open connection.
    EXPECT_EQ(&UserDatabase::init(home(), effects), &UserDatabase::instance());
}

// The side effects expected when starting from `version`; each effect belongs to one step, so it
// is missing once a file is already past that step.
struct UpgradeCase
{
    const char *name;
    int version;
    int guestStarts;
    QList<int> archiveResets;
    bool removesSpace;
};

class UserDatabaseUpgradeTest
    : public UserDatabaseTest
    , public ::testing::WithParamInterface<UpgradeCase>
{
};

// Builds the file a given older version left behind, with the columns that version had.
TEST_P(UserDatabaseUpgradeTest, KeepsRowsAndRunsTheStepsFromItsVersion)
{
    const UpgradeCase c = GetParam();
    QStringList statements {
        v1Table, v1Row.arg(7).arg(QString(60, QLatin1Char('x'))), v1Row.arg(0).arg(QString())};
    // A column added this way is empty in rows that already exist, so the UPDATE gives it a value
    // in both rows. That value lets the checks tell a kept column from one the upgrade added.
    auto add = [&](const char *column, const char *type, const char *value) {
        statements << QStringLiteral("ALTER TABLE `account` ADD COLUMN `%1` %2").arg(column, type)
                   << QStringLiteral("UPDATE `account` SET `%1` = %2").arg(column, value);
    };
    // The conditions build up: a version 6 file gets the columns of 2, 4, 5 and 6. At version 8
    // there are 13 + 9 = 22 columns, and the upgrade adds the two sound types to reach 24.
    if (c.version >= 2)
        add("vipType", "INTEGER", "3");
    if (c.version >= 4)
        add("sToken", "TEXT", "'s'");
    if (c.version >= 5)
        add("sRefreshAt", "INTEGER", "5");
    if (c.version >= 6)
        add("ling", "INTEGER", "66");
    if (c.version >= 7)
        add("apple", "TEXT", "'ap'");
    if (c.version >= 8) {
        add("channel", "TEXT", "'h:1'");
        add("cloudSize", "INTEGER", "2");
        add("deviceCount", "INTEGER", "2");
        add("historyCount", "INTEGER", "2");
    }
    writeFixture(c.version, statements);

    UserDatabase::init(home(), effects);
    auto &db = UserDatabase::instance().database();
    EXPECT_EQ(db.userVersion(), 9);
    // Only the number is compared, since added columns stand at the end and not in the order of a
    // fresh table.
    EXPECT_EQ(db.columnNames(QStringLiteral("account")).size(), 24);
    EXPECT_FALSE(db.tableExists(QStringLiteral("account_old")));
    EXPECT_EQ(effects.guestStarts, c.guestStarts);
    EXPECT_EQ(effects.archiveResets, c.archiveResets);
    EXPECT_EQ(effects.removedSettings.contains(QStringLiteral("EditorHorizontalSpace")), c.removesSpace);

    const auto user = UserDatabase::instance().accountDao().getByUid(7);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->name, QStringLiteral("旧名"));
    EXPECT_EQ(user->token, QString(60, QLatin1Char('x')));
    // A column the file did not have yet reads as 0 or as an empty string, so an account from
    // version 1 has level 0 here and not the 1 of a guest.
    EXPECT_EQ(user->vipType, c.version >= 2 ? 3 : 0);
    EXPECT_EQ(user->ling, c.version >= 6 ? 66 : 0);
    EXPECT_EQ(user->channel, c.version >= 8 ? QStringLiteral("h:1") : QString());
    EXPECT_EQ(user->ambientSoundType, 0);
    // The guest row, uid 0, has to survive the steps as well.
    ASSERT_TRUE(UserDatabase::instance().accountDao().getByUid(0).has_value());
}

// The rows show which step causes what. The guest start is expected from version 3 but not from 4,
// so it belongs to step 3→4. The delay of 3000 disappears between 6 and 7 and the delay of 2000
// between 7 and 8, which places them in steps 6→7 and 7→8. The setting is still removed from
// version 8, so that is step 8→9.
INSTANTIATE_TEST_SUITE_P(Versions, UserDatabaseUpgradeTest,
    ::testing::Values(UpgradeCase {"FromVersion1", 1, 1, {3000, 2000}, true},
        UpgradeCase {"FromVersion2", 2, 1, {3000, 2000}, true},
        UpgradeCase {"FromVersion3", 3, 1, {3000, 2000}, true},
        UpgradeCase {"FromVersion4", 4, 0, {3000, 2000}, true},
        UpgradeCase {"FromVersion6", 6, 0, {3000, 2000}, true},
        UpgradeCase {"FromVersion7", 7, 0, {2000}, true}, UpgradeCase {"FromVersion8", 8, 0, {}, true}),
    testkit::CaseName());

TEST_F(UserDatabaseTest, GuardedStepSkipsAnExistingColumnAndGoesOn)
{
    // A version-5 file that already has `ling`: the guard swallows the duplicate and the open succeeds.
    QStringList statements {v1Table, v1Row.arg(9).arg(QStringLiteral("tok"))};
    for (const char *sql : {"ALTER TABLE `account` ADD COLUMN `vipType` INTEGER",
             "ALTER TABLE `account` ADD COLUMN `sToken` TEXT",
             "ALTER TABLE `account` ADD COLUMN `sRefreshAt` INTEGER",
             "ALTER TABLE `account` ADD COLUMN `ling` INTEGER",
             "UPDATE `account` SET `vipType` = 1, `sToken` = '', `sRefreshAt` = 0, `ling` = 4"})
        statements << QString::fromLatin1(sql);
    writeFixture(5, statements);

    UserDatabase::init(home(), effects);
    const auto user = UserDatabase::instance().accountDao().getByUid(9);
    ASSERT_TRUE(user.has_value());
    // The value from before the upgrade is kept: the skipped step neither recreated nor reset the
    // column.
    EXPECT_EQ(user->ling, 4);
}

// In contrast to a guarded step, an error here must reach the caller. The file keeps version 2 and
// its table, so a later start finds it as it was.
TEST_F(UserDatabaseTest, UnguardedStepFailureFailsTheOpenAndRollsBack)
{
    // Version 2 without the column the copy of step 2→3 needs.
    writeFixture(2, {QStringLiteral("CREATE TABLE `account` (`uid` INTEGER NOT NULL, PRIMARY KEY (`uid`))")});
    EXPECT_THROW(UserDatabase::init(home(), effects), AppException);
    EXPECT_FALSE(UserDatabase::isOpen());
    // Opened directly, because after the failed init there is no instance to ask.
    SqliteDatabase check(dbFile());
    EXPECT_EQ(check.userVersion(), 2);
    EXPECT_TRUE(check.tableExists(QStringLiteral("account")));
}

// A file marked 12 is accepted and its number is set back to 9 on opening.
TEST_F(UserDatabaseTest, NewerFileOpensWithoutStepsAtVersionNine)
{
    UserDatabase::init(home(), effects);
    UserDatabase::instance().database().setUserVersion(12);
    UserDatabase::closeDb();
    UserDatabase::init(home(), effects);
    EXPECT_EQ(UserDatabase::instance().database().userVersion(), 9);
}

// The insert names 18 of the 24 columns; the channel, the three counts and the two sound types are
// left out and must read as an empty string or 0.
TEST_F(UserDatabaseTest, EmptyColumnsOfUpgradedRowsFollowTheReadingRules)
{
    // An upgraded file: the added columns allow empty values.
    writeFixture(1, {v1Table});
    UserDatabase::init(home(), effects);
    auto &db = UserDatabase::instance().database();
    db.exec(
        QStringLiteral("INSERT INTO `account` (`uid`, `token`, `registerTime`, `name`, `avatar`, `gender`, "
                       "`birthday`, `phone`, `email`, `qq`, `wx`, `wb`, `vipType`, `expiredAt`, `sToken`, "
                       "`sRefreshAt`, `ling`, `apple`) VALUES (5, '', 1, 'n', '', 0, '', '', '', '', '', '', "
                       "1, 0, '', 0, 0, '')"));
    const auto user = UserDatabase::instance().accountDao().getByUid(5);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->channel, QString());
    EXPECT_EQ(user->historyCount, 0);
    EXPECT_EQ(user->voiceReadingType, 0);

    // `ling` must hold a value: an empty one fails the read.
    db.exec(QStringLiteral("UPDATE `account` SET `ling` = NULL WHERE `uid` = 5"));
    EXPECT_THROW(UserDatabase::instance().accountDao().getByUid(5), AppException);
    // An INTEGER column in SQLite still stores text that is not a number as text, so the read has
    // to refuse the value itself instead of turning it into 0.
    db.exec(QStringLiteral("UPDATE `account` SET `ling` = 'many' WHERE `uid` = 5"));
    EXPECT_THROW(UserDatabase::instance().accountDao().getByUid(5), AppException);
}

// The row goes in with level 3 and paid rights and comes back with level 1, no expiry and rights
// of 0. The balance of 88 is the guest's own and stays.
TEST_F(UserDatabaseTest, GuestRowNeverCarriesMembershipButKeepsItsBalance)
{
    UserDatabase::init(home(), effects);
    AccountPo guest = sampleUser(0);
    guest.vipType = 3;
    UserDatabase::instance().accountDao().createOrUpdate(guest);
    const auto read = UserDatabase::instance().accountDao().getByUid(0);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->vipType, 1);
    EXPECT_EQ(read->expiredAt, 0);
    EXPECT_EQ(read->cloudSize + read->deviceCount + read->historyCount + read->ambientSoundType
            + read->voiceReadingType,
        0);
    EXPECT_EQ(read->ling, 88);
}

TEST_F(UserDatabaseTest, CreateReplacesAndUpdateTouchesOnlyAnExistingRow)
{
    UserDatabase::init(home(), effects);
    auto &dao = UserDatabase::instance().accountDao();
    EXPECT_FALSE(dao.getByUid(42).has_value());
    // Updating a missing row is silent: no exception and no new row. A caller that needs the row
    // to exist has to use createOrUpdate.
    dao.updateAccount(sampleUser(42));
    EXPECT_FALSE(dao.getByUid(42).has_value());

    dao.createOrUpdate(sampleUser(42));
    // Compares the whole record, so tokens are also shown to come back unchanged from their
    // protected form.
    EXPECT_EQ(*dao.getByUid(42), sampleUser(42));
    AccountPo changed = sampleUser(42);
    changed.name = QStringLiteral("新名");
    changed.ling = 1;
    dao.createOrUpdate(changed);
    EXPECT_EQ(*dao.getByUid(42), changed);
    changed.ling = 2;
    dao.updateAccount(changed);
    EXPECT_EQ(dao.getByUid(42)->ling, 2);
}

TEST_F(UserDatabaseTest, TokensAreStoredProtectedAndOlderPlainValuesStillRead)
{
    UserDatabase::init(home(), effects);
    auto &dao = UserDatabase::instance().accountDao();
    const AccountPo user = sampleUser(42);
    dao.createOrUpdate(user);
    // Both columns are checked for both plain texts, so neither token may show up in the other's
    // place.
    for (const QString &column : {QStringLiteral("token"), QStringLiteral("sToken")}) {
        const QString raw = rawColumn(column, 42);
        EXPECT_TRUE(raw.startsWith(QStringLiteral("enc1:"))) << raw.toStdString();
        EXPECT_FALSE(raw.contains(QStringLiteral("short-token"))) << raw.toStdString();
        EXPECT_FALSE(raw.contains(QStringLiteral("tttt"))) << raw.toStdString();
    }
    EXPECT_EQ(dao.getByUid(42)->token, user.token);
    EXPECT_EQ(dao.getByUid(42)->sToken, user.sToken);

    // A value an older version stored in the clear is read as it is and protected at the next save.
    UserDatabase::instance().database().exec(
        QStringLiteral("UPDATE `account` SET `sToken` = 'plain-old' WHERE `uid` = 42"));
    // The missing "enc1:" prefix is what marks the value as plain. Reading does not rewrite the
    // row; updateAccount does, and the token read afterwards is still the same.
    AccountPo read = *dao.getByUid(42);
    EXPECT_EQ(read.sToken, QStringLiteral("plain-old"));
    dao.updateAccount(read);
    EXPECT_TRUE(rawColumn(QStringLiteral("sToken"), 42).startsWith(QStringLiteral("enc1:")));
    EXPECT_EQ(dao.getByUid(42)->sToken, QStringLiteral("plain-old"));

    const QFile key(path(QStringLiteral("account.key")));
    EXPECT_EQ(key.size(), 32);
    // The mask leaves 0 only if none of these three permissions is set on the key file.
    EXPECT_EQ(
        key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

// With the key file gone, the next init makes a new key that cannot open the stored token. The
// token then reads as empty instead of failing the read, and the rest of the row stays usable.
TEST_F(UserDatabaseTest, TokenUnderAnotherKeyReadsAsSignedOut)
{
    UserDatabase::init(home(), effects);
    UserDatabase::instance().accountDao().createOrUpdate(sampleUser(42));
    // Needed before the key is removed: init on a folder that is already open returns the same
    // instance, and the new key would not come into play.
    UserDatabase::closeDb();
    QFile::remove(path(QStringLiteral("account.key")));
    UserDatabase::init(home(), effects);
    const auto read = UserDatabase::instance().accountDao().getByUid(42);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->token, QString());
    EXPECT_EQ(read->name, QStringLiteral("青山"));
}
