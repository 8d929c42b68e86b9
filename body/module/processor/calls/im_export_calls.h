#pragma once

#include "module/processor/calls/document_codecs.h"
#include "tool/tasks/task_call.h"

#include <QList>
#include <QString>
#include <QStringList>

// "ImExportAction": the worker's import and export of books. Only file paths cross; the worker reads
// and writes the files itself.
struct ImExportCalls
{
    static constexpr CallName service = "ImExportAction";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    // The name of each book made, in file order.
    using ImportBook = Call<"importBook", QStringList(QStringList files)>;
    // One chapter's values per file; nothing is stored.
    using ImportChapter = Call<"importChapter", QList<QList<DocumentAttrPtr>>(QStringList files)>;
    // Their text, read until 20,000 units are collected.
    using ImportText = Call<"importText", QString(QStringList files)>;
    // The path of the written text file in the cache folder.
    using ExportBookToTxt = Call<"exportBookToTxt", QString(qint64 bookId, QString fileName)>;
};
