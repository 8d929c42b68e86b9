/*
 * Matches the import marks on disk against the books in the writer database. A mark whose book is
 * found becomes an UnfinishedImport; one without a book is finished on the spot. The caller hands
 * each result on to be removed or kept, and both ways end by finishing the mark.
 */
#include "module/book/import_recovery.h"

#include "module/book/book_manager.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"

#include <QFileInfo>

QCoro::Task<QList<UnfinishedImport>> ImportRecovery::find(QString dataDir, std::int64_t uid)
{
    // Captured by value, so the background work holds its own copies.
    auto listing = [dataDir, uid] { return ImportMarks::of(dataDir, uid); };
    const QList<ImportMark> marks = co_await runInBackground(std::move(listing));
    QList<UnfinishedImport> unfinished;
    for (const ImportMark &mark : marks) {
        const auto book = BookDao(WriterDatabaseUi::db().database()).findMadeBook(mark.name, mark.createdAt);
        if (!book) {
            ImportMarks::finish(mark.path);
            continue;
        }
        UnfinishedImport found;
        found.mark = mark;
        found.bookId = book->first;
        found.chapters = book->second;
        found.sourceExists = QFileInfo(mark.source).isFile();
        CommonLog::logWarn(QStringLiteral("ImportRecovery: the import of book %1 from %2 was cut short after "
                                          "%3 chapters")
                               .arg(found.bookId)
                               .arg(mark.source)
                               .arg(found.chapters));
        unfinished.append(std::move(found));
    }
    co_return unfinished;
}

QCoro::Task<> ImportRecovery::remove(UnfinishedImport unfinished)
{
    auto removing = bookManager().remove({unfinished.bookId});
    co_await std::move(removing);
    // Last on purpose: if the removal throws, the mark stays and the next start finds the import
    // again.
    ImportMarks::finish(unfinished.mark.path);
}

void ImportRecovery::keep(const UnfinishedImport &unfinished)
{
    ImportMarks::finish(unfinished.mark.path);
}
