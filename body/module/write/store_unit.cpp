/*
 * Writes chapter and outline drafts as text files under the store folder. The subclasses only
 * build the relative name; StoreUnit turns it into a full path once, on construction, and store
 * passes the encoded text to a single writer thread. That thread first keeps a copy of a file that
 * has aged enough, then replaces it. Errors come back to the awaiting caller as an AppException.
 */
#include "module/write/store_unit.h"

#include "module/write/write_files.h"
#include "module/write/writer_store.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"
#include "tool/tasks/background.h"
#include "tool/tasks/serial_pool.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 copyAfterMinutes = 5;

// One thread for every draft write, so the writes of one file land in the order they were made.
QThreadPool &draftWriter()
{
    static QThreadPool *pool = newSerialPool();
    return *pool;
}

QString storeFolder()
{
    const std::optional<DirLocation> location = getStoreLocation();
    if (!location)
        throw AppException(QStringLiteral("未设置存稿位置"));
    return location->dirPath;
}

// Expects a path ending in ".txt", which the StoreUnit constructor guarantees. The time is written
// without colons, which Windows file names cannot hold.
QString copyName(const QString &file, const QDateTime &now)
{
    QString base = file;
    base.chop(4); // ".txt"
    return base + QStringLiteral("(") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(").txt");
}

// Runs on the draft writer's thread.
void writeDraft(const QString &file, const QByteArray &bytes, const QDateTime &now)
{
    const QFileInfo info(file);
    if (info.exists()) {
        // Whole minutes, rounded down: 299999 ms gives 4 and no copy, 300000 ms gives 5 and a
        // copy. A file time later than now gives no copy either. The copy comes first, while the
        // old text is still on disk.
        const qint64 minutes = info.lastModified().msecsTo(now) / 60000;
        if (minutes >= copyAfterMinutes)
            WriteFiles::replace(copyName(file, now), WriteFiles::read(file));
    }
    WriteFiles::replace(file, bytes);
}

// A title that cleans to nothing is named as the editor names an untitled article.
QString titleName(const QString &title, const QString &untitled)
{
    const QString name = FileUtils::filenameSafety(title);
    return name.isEmpty() ? untitled : name;
}

} // namespace

// The folder is read here, so a later change of location does not move an existing unit. The clock
// is not owned and must outlive the unit.
StoreUnit::StoreUnit(const QString &relativeName, const AppClock *clock)
    : _clock(clock ? clock : AppClock::system())
    , _file(QDir::cleanPath(storeFolder() + QLatin1Char('/') + relativeName + QStringLiteral(".txt")))
{ }

QCoro::Task<void> StoreUnit::store(QString text) const
{
    if (text.isEmpty())
        co_return;
    // The job and the code after the wait use only these locals, not the unit's members. The time
    // is that of the call, not of the moment the writer gets to it.
    const QString file = _file;
    const QByteArray bytes = text.toUtf8();
    const QDateTime now = _clock->localNow();
    QString failure;
    try {
        auto job = [file, bytes, now] { writeDraft(file, bytes, now); };
        co_await runInBackground(std::move(job), &draftWriter());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Null means no failure; an error with an empty message is not null and is still raised.
    if (!failure.isNull()) {
        CommonLog::logError(
            QStringLiteral("存稿失败 file: ") + file + QLatin1Char('\n') + failure + QLatin1Char('\n'));
        throw AppException(failure);
    }
}

// The base is built before the members, so the names are read for the path before they are moved
// from.
ChapterStore::ChapterStore(QString bookName, QString volumeName, QString title, const AppClock *clock)
    : StoreUnit(QStringLiteral("《") + FileUtils::filenameSafety(bookName) + QStringLiteral("》/")
            + FileUtils::filenameSafety(volumeName) + QLatin1Char('/')
            + titleName(title, QStringLiteral("未命名章节")),
        clock)
    , _bookName(std::move(bookName))
    , _volumeName(std::move(volumeName))
    , _title(std::move(title))
{ }

// Starts from the uncleaned names and reads the store location again, so it can fail like the
// constructor.
ChapterStore ChapterStore::copyWith(const QString &title) const
{
    return ChapterStore(_bookName, _volumeName, title, _clock);
}

OutlineStore::OutlineStore(QString bookName, QString title, const AppClock *clock)
    : StoreUnit(QStringLiteral("《") + FileUtils::filenameSafety(bookName) + QStringLiteral("》/大纲/")
            + titleName(title, QStringLiteral("未命名大纲")),
        clock)
    , _bookName(std::move(bookName))
    , _title(std::move(title))
{ }

OutlineStore OutlineStore::copyWith(const QString &title) const
{
    return OutlineStore(_bookName, title, _clock);
}
