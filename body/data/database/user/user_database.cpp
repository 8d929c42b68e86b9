/*
 * Keeps one open account database for the process and brings its table to the current layout. On
 * init the key is loaded, the file is opened, created or upgraded step by step, and then accounts
 * whose tokens no longer open are signed out. The static functions share one pointer, handed out
 * by current(), and instance throws while it is empty.
 */
#include "data/database/user/user_database.h"

#include "data/database/newer_database_file.h"
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/account_dao.h"
#include "data/database/writer/writer_migrations.h"
#include "tool/app/recovery_notices.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Holder of the instance, empty until init fills it. The static member registers once, on the
// first call, a function that empties the pointer again.
std::unique_ptr<UserDatabase> &current()
{
    CORVANE_UI_THREAD_ONLY("UserDatabase");
    static std::unique_ptr<UserDatabase> db;
    static const GlobalSlate::Member joined("UserDatabase", [] { db.reset(); });
    return db;
}

// Layout of a new file, made without the upgrade steps. A column added here needs a step for older
// files too. Columns that came by ALTER TABLE lack the NOT NULL stated here, so in an upgraded
// file they can hold null.
const char *createAccount
    = "CREATE TABLE IF NOT EXISTS `account` (`uid` INTEGER NOT NULL, `token` TEXT NOT NULL, "
      "`sToken` TEXT NOT NULL, `sRefreshAt` INTEGER NOT NULL, `registerTime` INTEGER NOT NULL, "
      "`channel` TEXT NOT NULL, `name` TEXT NOT NULL, `avatar` TEXT NOT NULL, "
      "`gender` INTEGER NOT NULL, `birthday` TEXT NOT NULL, `phone` TEXT NOT NULL, "
      "`email` TEXT NOT NULL, `qq` TEXT NOT NULL, `wx` TEXT NOT NULL, `wb` TEXT NOT NULL, "
      "`apple` TEXT NOT NULL, `vipType` INTEGER NOT NULL, `expiredAt` INTEGER NOT NULL, "
      "`cloudSize` INTEGER NOT NULL, `deviceCount` INTEGER NOT NULL, "
      "`historyCount` INTEGER NOT NULL, `ambientSoundType` INTEGER NOT NULL, "
      "`voiceReadingType` INTEGER NOT NULL, `ling` INTEGER NOT NULL, PRIMARY KEY (`uid`))";

// Runs the statements in one guard: the first failure skips the rest, and the step goes on.
void guarded(SqliteDatabase &db, const QStringList &statements)
{
    WriterMigrations::runGuarded(db, statements);
}

// Gives two statements, the second filling the rows that exist. `value` is SQL text, not a bound
// value: "ling" with "0" ends in SET `ling` = 0, and an empty text must be passed as two single
// quotes.
QStringList addColumn(const char *column, const char *type, const char *value)
{
    return {QStringLiteral("ALTER TABLE `account` ADD COLUMN `%1` %2")
                .arg(QLatin1String(column), QLatin1String(type)),
        QStringLiteral("UPDATE `account` SET `%1` = %2").arg(QLatin1String(column), QLatin1String(value))};
}

// Takes the file from version `from` to `from` + 1. A case must work on the table as the earlier
// cases leave it, not on the layout of createAccount.
void upgradeStep(SqliteDatabase &db, int from, UserDatabaseEffects &effects)
{
    switch (from) {
    case 1:
        guarded(db, addColumn("vipType", "INTEGER", "0"));
        break;
    case 2: {
        const QString columns = QStringLiteral("`uid`, `token`, `registerTime`, `name`, `avatar`, `gender`, "
                                               "`birthday`, `phone`, `email`, `qq`, `wx`, `wb`, `vipType`, "
                                               "`expiredAt`");
        // The table is rebuilt with its constraints: renamed, created anew, copied, and the old
        // one dropped last. The columns are named on both sides of the copy, so their order in the
        // old table does not matter.
        db.exec(QStringLiteral("ALTER TABLE `account` RENAME TO `account_old`"));
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `account` (`uid` INTEGER NOT NULL, `token` TEXT NOT NULL, "
            "`registerTime` INTEGER NOT NULL, `name` TEXT NOT NULL, `avatar` TEXT NOT NULL, `gender` INTEGER "
            "NOT "
            "NULL, `birthday` TEXT NOT NULL, `phone` TEXT NOT NULL, `email` TEXT NOT NULL, `qq` TEXT NOT "
            "NULL, "
            "`wx` TEXT NOT NULL, `wb` TEXT NOT NULL, `vipType` INTEGER NOT NULL, `expiredAt` INTEGER NOT "
            "NULL, "
            "PRIMARY KEY (`uid`))"));
        db.exec(QStringLiteral("INSERT INTO `account` (%1) SELECT %1 FROM `account_old`").arg(columns));
        db.exec(QStringLiteral("DROP TABLE `account_old`"));
        break;
    }
    case 3:
        guarded(db, addColumn("sToken", "TEXT", "''"));
        effects.forceGuestStart();
        break;
    case 4:
        guarded(db, addColumn("sRefreshAt", "INTEGER", "0"));
        break;
    case 5:
        guarded(db, addColumn("ling", "INTEGER", "0"));
        break;
    case 6:
        guarded(db, addColumn("apple", "TEXT", "''"));
        // A file coming from version 6 also runs the next case, so two resets are asked for, with
        // 3000 and with 2000 ms.
        effects.scheduleArchiveReset(3000);
        break;
    case 7:
        // Eight statements in one guard: if the second column fails, the third and fourth are not
        // tried.
        guarded(db,
            addColumn("channel", "TEXT", "''") + addColumn("cloudSize", "INTEGER", "0")
                + addColumn("deviceCount", "INTEGER", "0") + addColumn("historyCount", "INTEGER", "0"));
        effects.scheduleArchiveReset(2000);
        break;
    case 8:
        guarded(db,
            addColumn("ambientSoundType", "INTEGER", "0") + addColumn("voiceReadingType", "INTEGER", "0"));
        effects.removeSetting(QStringLiteral("EditorHorizontalSpace"));
        break;
    default:
        break;
    }
}

} // namespace

// The key is loaded before the file is opened; when that throws, the database stays untouched.
UserDatabase::UserDatabase(const QString &path, const QString &keyFile, UserDatabaseEffects &effects)
    : _cipher(keyFile)
{
    _db.open(path, openOptions(effects));
}

SqliteOpenOptions UserDatabase::openOptions(UserDatabaseEffects &effects)
{
    SqliteOpenOptions options;
    options.foreignKeys = true;
    options.version = version;
    options.onCreate = [](SqliteDatabase &db) { db.exec(QString::fromLatin1(createAccount)); };
    // `effects` is captured by reference and must outlive the returned options. An upgrade from 7
    // to 9 runs steps 7 and 8.
    options.onUpgrade = [&effects](SqliteDatabase &db, int from, int to) {
        if (from < 1)
            throw AppException(QStringLiteral("There is no migration supplied to update the database to the "
                                              "current version. Aborting the migration."));
        for (int step = from; step < to; ++step)
            upgradeStep(db, step, effects);
    };
    // A newer file: no step runs, the version is set back.
    options.onDowngrade = NewerDatabaseFile::keep();
    return options;
}

// Defined here, where AccountDao is complete: unique_ptr needs the full type to delete it, and the
// header has just a forward declaration.
UserDatabase::~UserDatabase() = default;

UserDatabase &UserDatabase::init(const QString &dataDir, UserDatabaseEffects &effects)
{
    const QString folder = QDir(dataDir).filePath(QStringLiteral("db"));
    const QString path = QDir(folder).filePath(QLatin1String(fileName));
    auto &db = current();
    // With this file already open, the new `effects` goes unused and the sign-out check is not
    // repeated.
    if (db && QFileInfo(db->dbPath()) == QFileInfo(path))
        return *db;
    QDir().mkpath(folder);
    // Closes the old database first; otherwise both would be open while the constructor runs. When
    // that throws, no instance remains.
    db.reset();
    db.reset(new UserDatabase(path, QDir(dataDir).filePath(QStringLiteral("account.key")), effects));
    db->signOutUnreadable();
    return *db;
}

void UserDatabase::signOutUnreadable()
{
    if (!_cipher.keptAside().isEmpty())
        CommonLog::logWarn(QStringLiteral("UserDatabase: the account key file was damaged, kept as ")
            + _cipher.keptAside() + QStringLiteral("; a new key was made"));
    // Gathered first, so that the reading statement is finished, at the end of the block, before
    // the table is written.
    QList<qint64> unreadable;
    {
        SqliteStatement rows = _db.prepare(QStringLiteral("SELECT `uid`, `token`, `sToken` FROM `account`"));
        while (rows.step()) {
            const QString token = rows.isNull(1) ? QString() : rows.columnText(1);
            const QString sToken = rows.isNull(2) ? QString() : rows.columnText(2);
            if (_cipher.isUnreadable(token) || _cipher.isUnreadable(sToken))
                unreadable.append(rows.columnInt64(0));
        }
    }
    for (const qint64 uid : std::as_const(unreadable)) {
        // Read back, what cannot be opened is empty already; stored again, it is empty for good.
        std::optional<AccountPo> account = accountDao().getByUid(uid);
        if (!account)
            continue;
        // The token decides: if it opens and just sToken does not, the login stays. An empty token
        // beside an unreadable sToken counts as signed out too.
        const bool signedOut = account->token.isEmpty();
        if (signedOut) {
            // As a login the service no longer accepts: no tokens and no membership until the next
            // sign-in.
            account->sToken.clear();
            account->sRefreshAt = 0;
            account->vipType = 1;
        } else {
            account->sRefreshAt = 0; // the business token is fetched again
        }
        // Empty tokens are stored without the prefix, so the next init no longer picks this row
        // and the notice is not repeated.
        accountDao().updateAccount(*account);
        if (!signedOut) {
            CommonLog::logWarn(QStringLiteral("UserDatabase: the business token of account %1 could not be "
                                              "read; it is fetched again")
                                   .arg(uid));
            continue;
        }
        CommonLog::logWarn(
            QStringLiteral("UserDatabase: the login of account %1 could not be read; signed out").arg(uid));
        const QString who = account->name.isEmpty()
            ? QStringLiteral("ID ") + QString::number(uid)
            : QStringLiteral("「") + account->name + QStringLiteral("」");
        QString what = QStringLiteral("账号") + who + QStringLiteral("的登录信息无法读取，已退出登录");
        if (!_cipher.keptAside().isEmpty())
            what += QStringLiteral("（账号密钥文件已损坏，已另存为 ")
                + QDir::toNativeSeparators(_cipher.keptAside()) + QStringLiteral("）");
        RecoveryNotices::post(
            {what + QStringLiteral("。"), QStringLiteral("本机的书籍仍在，请重新登录该账号后再云同步。")});
    }
}

UserDatabase &UserDatabase::instance()
{
    auto &db = current();
    if (!db)
        throw AppException(QStringLiteral("账号数据库未打开"));
    return *db;
}

bool UserDatabase::isOpen()
{
    return current() != nullptr;
}

// References obtained from init, instance or accountDao dangle after this.
void UserDatabase::closeDb()
{
    current().reset();
}

// Made on first use. It holds references to _db and _cipher, which are declared before _accountDao
// and so outlive it.
AccountDao &UserDatabase::accountDao()
{
    if (!_accountDao)
        _accountDao = std::make_unique<AccountDao>(_db, _cipher);
    return *_accountDao;
}
