/*
 * Checks the extensions of the picked files and has BookImExport parse their paths into chapter
 * values.
 */
#include "chapter_import.h"

#include "module/book/import/facade/book_im_export.h"
#include "util/app_exception.h"

void ChapterImport::checkFiles(const QList<PickedFile> &files)
{
    for (const PickedFile &file : files) {
        // "a.b.txt" gives "txt". A name without a dot gives an empty extension and is refused, as
        // is "TXT", since case counts.
        const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : file.name.mid(dot + 1);
        if (extension != QLatin1String("txt") && extension != QLatin1String("docx"))
            throw AppException(QStringLiteral("不支持导入该文件类型\n") + file.name);
    }
}

QCoro::Task<QList<QList<DocumentAttrPtr>>> ChapterImport::parse(QList<PickedFile> files, ProcessUi &process)
{
    checkFiles(files);
    QStringList paths;
    for (const PickedFile &file : files)
        paths << file.path;
    // Lives in the coroutine's frame until the parse ends; process is only referenced and must
    // last as long.
    BookImExport imExport(process);
    auto parsing = imExport.importChapter(paths);
    QList<QList<DocumentAttrPtr>> chapters = co_await std::move(parsing);
    co_return chapters;
}
