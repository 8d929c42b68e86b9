/*
 * Exports chapters in two stages: readChapters() takes everything needed from the store into a
 * Job, and writeFiles() turns that Job into one file without going back to the store.
 * makeExportFile() joins them, reading first, writing in the background and then starting offer()
 * detached, so the waiting ends while the user may still be choosing a place. Failures travel as
 * AppException.
 */
#include "model/export/chapter_export_model.h"

#include "module/book/chapter_manager.h"
#include "module/book/import/docx_writer.h"
#include "module/book/import/zip_writer.h"
#include "module/editor/editor_markup.h"
#include "page/base_view_model.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_share.h"
#include "tool/storage/file_utils.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

namespace {

QString safeName(const QString &name)
{
    const QString safe = FileUtils::filenameSafety(name);
    // A name can come back empty from the filter, and the file would then have nothing but its
    // extension.
    return safe.isEmpty() ? QStringLiteral("未命名") : safe;
}

// Writes the text as a .txt or .docx file named after the name; answers the path.
QString writeFile(const QString &folder, const QString &name, int format, const QString &text)
{
    if (format == ChapterExportModel::text) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an earlier file of that name intact.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppException(QStringLiteral("无法写入文件：") + file.errorString());
        file.write(text.toUtf8());
        if (!file.commit())
            throw AppException(QStringLiteral("无法写入文件：") + file.errorString());
        return path;
    }
    // Any format other than text ends up here.
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".docx");
    try {
        DocxWriter::write(path, text);
    } catch (const AppException &error) {
        // The details go to the log only; the caller gets a general message.
        CommonLog::logError(QStringLiteral("Word文件%1未能生成：%2").arg(path, error.message()));
        throw AppException(QStringLiteral("文档处理错误"));
    }
    return path;
}

} // namespace

ChapterExportModel::Job ChapterExportModel::readChapters(const QString &folder,
    const QList<std::int64_t> &chapterIds, int mode, int format, const QString &fileName, qint64 nowSeconds)
{
    Job job {folder, mode, format, fileName, nowSeconds, {}};
    // Uses the first id alone and leaves the title empty, as writeFiles() does not read it in this
    // mode. No ids at all fail like unreadable content.
    if (mode == single) {
        const std::optional<QString> content
            = chapterIds.isEmpty() ? std::nullopt : chapterManager().getChapterContent(chapterIds.first());
        if (!content)
            throw AppException(QStringLiteral("加载章节内容失败"));
        job.chapters.append({QString(), *content});
        return job;
    }
    const std::optional<QList<ChapterBodyVo>> bodies = chapterManager().getBodyByChapterIds(chapterIds);
    if (!bodies || bodies->isEmpty())
        throw AppException(QStringLiteral("加载章节内容失败"));
    // The store's answer is indexed by id so that the loop below can restore the chosen order. The
    // pointers refer into bodies, which must stay unchanged while the map is in use.
    QHash<std::int64_t, const ChapterBodyVo *> byId;
    for (const ChapterBodyVo &body : *bodies)
        byId.insert(body.id, &body);
    // A chapter deleted meanwhile fails the export: a file without it would pass for complete.
    for (const std::int64_t id : chapterIds) {
        const ChapterBodyVo *body = byId.value(id);
        if (!body)
            throw AppException(QStringLiteral("加载章节内容失败"));
        job.chapters.append({body->title, body->content});
    }
    return job;
}

std::optional<QString> ChapterExportModel::writeFiles(const Job &job)
{
    if (job.chapters.isEmpty())
        throw AppException(QStringLiteral("加载章节内容失败"));
    QDir().mkpath(job.folder);
    if (job.mode == single)
        return writeFile(
            job.folder, safeName(job.fileName), job.format, editorCleanContent(job.chapters.first().second));
    if (job.mode == perChapter) {
        // A folder of its own keeps the chapter files apart from the exports in the job's folder.
        const QString zipFolder = job.folder + QStringLiteral("/zip") + QString::number(job.nowSeconds);
        QDir().mkpath(zipFolder);
        // The chapter files are only the zip's makings.
        const auto cleanUp = qScopeGuard([zipFolder] { QDir(zipFolder).removeRecursively(); });
        // Names are compared in lower case because some file systems treat "A" and "a" as one
        // file. Titles "A", "a", "A" give "A", "a (2)", "A (3)".
        QSet<QString> taken;
        QList<QPair<QString, QByteArray>> entries;
        for (const auto &[title, content] : job.chapters) {
            // Two chapters of the same title keep both files.
            const QString base = safeName(title);
            QString name = base;
            for (int n = 2; taken.contains(name.toLower()); ++n)
                name = base + QStringLiteral(" (%1)").arg(n);
            taken.insert(name.toLower());
            const QString path = writeFile(zipFolder, name, job.format, editorCleanContent(content));
            // The finished file is read back into memory, which serves both formats alike, as the
            // Word writer delivers its result only as a file.
            QFile written(path);
            if (!written.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("无法读取文件：") + written.errorString());
            // Cuts off the folder and the slash after it, so the zip entry carries the bare file
            // name.
            entries.append({path.mid(zipFolder.size() + 1), written.readAll()});
        }
        const QString zip = job.folder + QLatin1Char('/') + safeName(job.fileName) + QStringLiteral(".zip");
        ZipWriter::write(zip, entries);
        return zip;
    }
    // Reached for every mode other than single and perChapter. Unlike those, it writes nothing for
    // an unknown format.
    if (job.format != text && job.format != word)
        return std::nullopt;
    QString merged;
    bool first = true;
    for (const auto &[title, content] : job.chapters) {
        if (!first)
            merged += QStringLiteral("\n\n");
        first = false;
        // Two chapters give "T1\nbody1\n\nT2\nbody2": the separator comes before each chapter but
        // the first, so none is left at either end.
        merged += title + QLatin1Char('\n') + editorCleanContent(content);
    }
    return writeFile(job.folder, safeName(job.fileName), job.format, merged);
}

// Takes the path by value: the coroutine runs on after its caller has finished and needs its own
// copy.
QCoro::Task<> ChapterExportModel::offer(QString file)
{
    // The save dialog answers after the export dialog has closed: a copy that fails (a folder
    // without write rights, a full disk) leaves the chosen place as it was and says so.
    try {
        auto sharing = FileShare::share(QStringLiteral("导出章节"), file);
        co_await std::move(sharing);
    } catch (const AppException &error) {
        Toasts::showFail(QStringLiteral("导出失败：") + error.message());
        // Rethrown after the toast, so whoever runs the task still learns of the failure.
        throw;
    }
}

QCoro::Task<bool> ChapterExportModel::makeExportFile(
    QList<std::int64_t> chapterIds, int mode, int format, QString fileName)
{
    // Without a view model there is nothing to show the waiting, so the export is not begun.
    BaseViewModel *model = vm();
    if (!model)
        co_return false;
    const QString folder = storage().cacheDir();
    // Captures copies and no this, and calls only static methods, so the work does not depend on
    // this model staying alive.
    auto making = [folder, chapterIds, mode, format, fileName]() -> QCoro::Task<> {
        // The texts are read here; the files are written off the UI thread.
        const Job job
            = readChapters(folder, chapterIds, mode, format, fileName, QDateTime::currentSecsSinceEpoch());
        // The job is copied into the closure, so the background work has its own data.
        auto write = [job] { return writeFiles(job); };
        const std::optional<QString> file = co_await runInBackground(std::move(write));
        // An empty result offers nothing and still counts as no exception.
        if (file)
            detachLogged(offer(*file), QStringLiteral("ChapterExportModel.share"));
    };
    auto waiting = model->waiting(std::move(making));
    const bool done = co_await std::move(waiting);
    co_return done;
}
