#pragma once

#include "entity/sync/document/document_attr.h"
#include "module/processor/processor.h"

#include <QCoroTask>
#include <QStringList>

// Each call is one task of ImExportCalls on the worker; only file paths cross, the worker
// reads the files itself. Failures arrive with the worker's message.
class BookImExport
{
public:
    explicit BookImExport(ProcessUi &process = Processor::ui());

    // The names of the books made, one per file, in file order.
    QCoro::Task<QStringList> importBook(QStringList files);
    // One chapter's values per file (title, content, word count, …); nothing is stored.
    QCoro::Task<QList<QList<DocumentAttrPtr>>> importChapter(QStringList files);
    // The text of the files, read until 20,000 units are collected.
    QCoro::Task<QString> importText(QStringList files);
    // The path of the book's text file in the cache folder.
    QCoro::Task<QString> exportBookToTxt(qint64 bookId, QString fileName);

private:
    ProcessUi &_process;
};
