#pragma once

#include "module/processor/calls/im_export_calls.h"
#include "module/processor/executor.h"

#include <functional>
#include <memory>

class AppClock;
class NovelParser;
struct ParseBook;
class WriterSync;

// "ImExportAction" (ImExportCalls): the worker's import and export of books.
//
// Files end in ".txt" or ".docx" (a .docx file is read through its paragraphs). A book is made
// whole or not at all: the file is split into chapters before anything is stored, the chapters are
// then read and stored a batch at a time (the book's text is never held whole), and a failure
// half-way deletes the book again. A mark in the data folder (ImportMarks) stands for the import
// from before the book is made until it is whole, so that a run killed half-way leaves a book the
// next start knows to be unfinished. A file without a recognisable structure gives a book whose only
// chapter explains why. While a batch is stored, the next one is read on the pool; an export asks
// for the next page of texts while it writes one.
class BookImExportExecutor : public Executor
{
public:
    static constexpr const char *executorName = ImExportCalls::service.value;
    static constexpr int bookNameLimit = 20;
    static constexpr int volumeNameLimit = 30;
    static constexpr int chapterTitleLimit = 40;
    static constexpr int contentLimit = 20000;
    static constexpr qsizetype exportPageSize = 50; // chapters read at once by an export
    static constexpr qsizetype importBatchSize = 200; // chapters read and stored at once by an import

    static const QString failureTitle;
    static const QString failureContent;

    // The cache and data folders are asked at each call (they are known once the worker is ready).
    BookImExportExecutor(std::function<QString()> cacheFolder, std::function<QString()> dataFolder,
        WriterSync *root = nullptr, const AppClock *clock = nullptr);

    // Each failure of a function is logged once before it travels back.
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;

    // At most `limit` UTF-16 units, never half of a surrogate pair.
    static QString cut(const QString &text, qsizetype limit);

private:
    QCoro::Task<QStringList> importBook(QStringList files);
    // `source`: the file the author picked; `textFile`: the text read from it.
    QCoro::Task<QString> importOne(QString source, QString textFile);
    QCoro::Task<> storeContents(
        qint64 bookId, std::shared_ptr<NovelParser> parser, const ParseBook &parsed, qint64 now);
    QList<QList<DocumentAttrPtr>> importChapter(const QStringList &files);
    QString importText(const QStringList &files);
    QCoro::Task<QString> exportBookToTxt(qint64 bookId, QString fileName);

    // The text file to read for an accepted file (a .docx file converted into the cache folder).
    QString textFileOf(const QString &file) const;

    WriterSync &root() const;

    std::function<QString()> _cacheFolder;
    std::function<QString()> _dataFolder;
    WriterSync *_root;
    const AppClock *_clock;
};
