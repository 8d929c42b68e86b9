/*
 * Turns each import or export request into one typed call on the worker and returns its awaitable
 * result. The object holds only a reference to the process, which must therefore outlive it and
 * the calls made through it.
 */
#include "module/book/import/facade/book_im_export.h"

#include "module/processor/calls/im_export_calls.h"

BookImExport::BookImExport(ProcessUi &process)
    : _process(process)
{ }

QCoro::Task<QStringList> BookImExport::importBook(QStringList files)
{
    return _process.call<ImExportCalls::ImportBook>(std::move(files));
}

QCoro::Task<QList<QList<DocumentAttrPtr>>> BookImExport::importChapter(QStringList files)
{
    return _process.call<ImExportCalls::ImportChapter>(std::move(files));
}

QCoro::Task<QString> BookImExport::importText(QStringList files)
{
    return _process.call<ImExportCalls::ImportText>(std::move(files));
}

QCoro::Task<QString> BookImExport::exportBookToTxt(qint64 bookId, QString fileName)
{
    return _process.call<ImExportCalls::ExportBookToTxt>(bookId, std::move(fileName));
}
