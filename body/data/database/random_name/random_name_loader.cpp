/*
 * Fills the random-name table from the program's list one time, guarded by a stored flag. fill()
 * does the reading and writing and reports trouble by throwing; loadOnce() logs that and returns
 * false, the same answer as when the flag was already set.
 */
#include "data/database/random_name/random_name_loader.h"

#include "data/database/random_name/random_name_csv.h"
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QFile>

namespace {

QString errorText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// Everything but the final setting; throws on any failure.
void fill(const QString &dataDir, const QString &listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取随机取名数据"));
    // Parsed before the database is touched, so an unreadable list leaves the existing rows alone.
    const QList<RandomNamePo> rows = RandomNameCsv::parse(QString::fromUtf8(file.readAll()));
    RandomNameDao &dao = RandomNameDatabase::init(dataDir).randomNameDao();
    // Batches commit separately, so a run that broke off may have left rows behind.
    dao.deleteAll();
    for (qsizetype from = 0; from < rows.size(); from += RandomNameLoader::batchSize)
        dao.createOrUpdateList(rows.mid(from, RandomNameLoader::batchSize));
}

} // namespace

QCoro::Task<bool> RandomNameLoader::loadOnce(QString dataDir, QString listFile)
{
    if (kv().getBool(doneKey).value_or(false))
        co_return false;
    try {
        fill(dataDir, listFile);
    } catch (const std::exception &error) {
        CommonLog::logError(
            QStringLiteral("loadRandomCSVToDbFormAssets:") + errorText(error) + QStringLiteral("\n"));
        co_return false;
    }
    const QString key = doneKey;
    // Set only after every batch is stored, so a failed load is tried again on the next call.
    co_await kv().setBool(key, true);
    RandomNameDatabase::closeDb();
    co_return true;
}
