#pragma once

#include "module/processor/processor.h"

#include <QCoroTask>
#include <QStringList>

class BaseViewModel;
class QWidget;

// A book's cover, and the export and import of books through the worker's import-export jobs.
class BookHelper
{
public:
    static inline const QString defaultCover = QStringLiteral("assets/images/book/book_cover1.jpg");

    // The cover file at the size with rounded corners, covering its box; the built-in cover when the
    // path is empty or the file cannot be shown. Night dims it like every picture.
    static QWidget *bookCover(
        const QString &file, double radius, double height, double width, QWidget *parent = nullptr);

    // Behind "正在导出", the worker writes the book as a text file; a failure is shown as the view
    // model's failure message, otherwise the file is offered for saving as "导出书籍《name》".
    static QCoro::Task<> exportBook(
        BaseViewModel &vm, qint64 bookId, QString bookName, ProcessUi &process = Processor::ui());
    // The worker makes a book of each file; their names are shown under "创建书籍", one per line in
    // 《》. Failures reach the caller.
    static QCoro::Task<> importBook(
        BaseViewModel &vm, QStringList paths, ProcessUi &process = Processor::ui());
    // The message of the books made: "创建书籍" and each name in 《》 on a line of its own.
    static QString createdMessage(const QStringList &names);
};
