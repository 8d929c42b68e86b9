#include "data/database/writer/writer_database_ui.h"

#include "data/database/newer_database_file.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/writer/database_helper.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_document_type_dao.h"
#include "data/database/writer/writer_schema.h"
#include "tool/log/common_log.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

static_assert(WriterDatabaseUi::version == WriterSchema::version);

namespace {

constexpr qint64 writerMapBytes = qint64(256) << 20;

} // namespace

QString WriterDatabaseUi::fileName(std::int64_t uid)
{
    return QStringLiteral("writer_database_%1.db").arg(uid);
}

QString WriterDatabaseUi::pathFor(const QString &dataDir, std::int64_t uid)
{
    return DatabaseHelper::appDatabasePath(dataDir, fileName(uid));
}

WriterDatabaseUi::WriterDatabaseUi(const QString &dataDir, std::int64_t uid, WriterMigrationEffects *effects)
    : WriterDatabaseUi(pathFor(dataDir, uid), uid, WriterMigrations::steps(), effects)
{ }

WriterDatabaseUi::WriterDatabaseUi(const QString &path, std::int64_t uid,
    const QList<WriterMigrationStep> &steps, WriterMigrationEffects *effects)
    : _uid(uid)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // SQLite would take an empty file for a new database and fill it: where a database was, that is
    // a damaged one (cut to nothing), never an empty shelf.
    const QFileInfo file(path);
    if (file.exists() && file.isFile() && file.size() == 0)
        throw SqliteException(SQLITE_NOTADB, SQLITE_NOTADB, QStringLiteral("数据库文件为空"), path);
    _db.open(path, openOptions(steps, effects));
}

WriterDatabaseUi::~WriterDatabaseUi() = default;

SqliteOpenOptions WriterDatabaseUi::openOptions(
    const QList<WriterMigrationStep> &steps, WriterMigrationEffects *effects)
{
    SqliteOpenOptions options;
    options.version = version;
    options.foreignKeys = true;
    // A chapter row is rewritten whole on every save while the author types: its old pages stay out
    // of temporary files, and the sync of the log and its copy into the file run beside the saves.
    options.memoryTemp = true;
    // A damaged page is found at the start, before anything is written over it.
    options.quickCheck = true;
    WalCheckpointing checkpointing;
    checkpointing.syncLogBeside = true;
    options.checkpointing = checkpointing;
    options.onCreate = [](SqliteDatabase &db) {
        for (const QString &statement : WriterSchema::createStatements())
            db.exec(statement);
    };
    options.onUpgrade = [steps, effects](SqliteDatabase &db, int from, int to) {
        WriterMigrations::upgrade(db, from, to, steps, effects);
    };
    options.onDowngrade = NewerDatabaseFile::keep();
    options.onOpen = [](SqliteDatabase &db) {
        // Reads (a search through every chapter of a book above all) take the file's pages from a
        // memory map instead of copying each in through a system call; writes still go through the
        // log. The map only reserves addresses: memory is taken by the pages read.
        db.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(writerMapBytes));
        // The pages a rewritten chapter leaves free are not zeroed, as some builds of SQLite do by
        // default: that wrote every save's text twice into the log. Deleted cells inside the tables'
        // own pages are still cleared.
        db.exec(QStringLiteral("PRAGMA secure_delete = FAST"));
        ensureUniqueCidIndex(db);
    };
    return options;
}

void WriterDatabaseUi::ensureUniqueCidIndex(SqliteDatabase &db)
{
    if (db.indexExists(WriterSchema::uniqueCidIndex) || !db.tableExists(QStringLiteral("document")))
        return;
    try {
        db.exec(WriterSchema::uniqueCidIndexStatement);
    } catch (const SqliteException &e) {
        CommonLog::logWarn(QStringLiteral("创作数据库缺少文档cid唯一索引且无法补建：") + e.sqliteMessage()
            + QStringLiteral(" ") + db.path());
    }
}

WriterDocumentBasicDao &WriterDatabaseUi::writerBasicDao()
{
    if (!_basicDao)
        _basicDao = std::make_unique<WriterDocumentBasicDao>(_db);
    return *_basicDao;
}

WriterDocumentTypeDao &WriterDatabaseUi::writerTypeDao()
{
    if (!_typeDao)
        _typeDao = std::make_unique<WriterDocumentTypeDao>(_db);
    return *_typeDao;
}

void WriterDatabaseUi::close()
{
    _basicDao.reset();
    _typeDao.reset();
    _db.close();
}
