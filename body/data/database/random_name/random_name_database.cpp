/*
 * Owns the single open random-name database and gives access to its table. init() must come before
 * instance(), which throws when nothing is open, and closeDb() ends the instance. The instance may
 * be reached on the UI thread only, but openOptions() doesn't touch it, so the files of a first
 * start can be made on another thread.
 */
#include "data/database/random_name/random_name_database.h"

#include "data/database/newer_database_file.h"
#include "data/database/random_name/random_name_dao.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<RandomNameDatabase> &currentNames()
{
    CORVANE_UI_THREAD_ONLY("RandomNameDatabase");
    static std::unique_ptr<RandomNameDatabase> db;
    static const GlobalSlate::Member joined("RandomNameDatabase", [] { db.reset(); });
    return db;
}

} // namespace

RandomNameDatabase::RandomNameDatabase(const QString &path)
{
    _db.open(path, openOptions());
}

SqliteOpenOptions RandomNameDatabase::openOptions()
{
    SqliteOpenOptions options;
    options.foreignKeys = true;
    options.version = version;
    options.onCreate = [](SqliteDatabase &db) {
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `random_name` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
            "`type` INTEGER NOT NULL, `location` INTEGER NOT NULL, `category` INTEGER NOT NULL, "
            "`condition` INTEGER NOT NULL, `content` TEXT NOT NULL, `length` INTEGER NOT NULL)"));
    };
    options.onDowngrade = NewerDatabaseFile::keep();
    return options;
}

RandomNameDatabase::~RandomNameDatabase() = default;

RandomNameDatabase &RandomNameDatabase::init(const QString &dataDir)
{
    const QString folder = QDir(dataDir).filePath(QStringLiteral("db"));
    const QString path = QDir(folder).filePath(QLatin1String(fileName));
    auto &db = currentNames();
    // Compared as files and not as plain strings. Keeping the object also keeps references from an
    // earlier init() valid; another path destroys it.
    if (db && QFileInfo(db->dbPath()) == QFileInfo(path))
        return *db;
    QDir().mkpath(folder);
    // Closes the old file before the next is opened. If that opening throws, no instance is left
    // and isOpen() answers false.
    db.reset();
    db.reset(new RandomNameDatabase(path));
    return *db;
}

RandomNameDatabase &RandomNameDatabase::instance()
{
    if (!currentNames())
        throw AppException(QStringLiteral("随机取名数据库未打开"));
    return *currentNames();
}

bool RandomNameDatabase::isOpen()
{
    return currentNames() != nullptr;
}

void RandomNameDatabase::closeDb()
{
    currentNames().reset();
}

RandomNameDao &RandomNameDatabase::randomNameDao()
{
    // Made on first use. The DAO refers to _db, which is declared before it and therefore
    // destroyed after it.
    if (!_dao)
        _dao = std::make_unique<RandomNameDao>(_db);
    return *_dao;
}
