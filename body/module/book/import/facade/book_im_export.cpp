#include "module/book/import/facade/book_im_export.h"

#include "module/sync/document/document_message.h"
#include "module/write/sync/writer_document_types.h"
#include "util/message_text.h"

namespace {

TaskValue fileList(const QStringList &files)
{
    TaskValue list = TaskValue::array();
    for (const QString &file : files)
        list.push_back(message_text::from(file));
    return list;
}

} // namespace

BookImExport::BookImExport(ProcessUi &process)
    : _process(process)
{ }

QCoro::Task<TaskValue> BookImExport::call(QString function, TaskValue params)
{
    auto pending
        = _process.executeTask(QStringLiteral("ImExportAction"), std::move(function), std::move(params));
    TaskValue result = co_await std::move(pending);
    co_return result;
}

QCoro::Task<QStringList> BookImExport::importBook(QStringList files)
{
    auto calling = call(QStringLiteral("importBook"), TaskValue::array({fileList(files)}));
    const TaskValue result = co_await std::move(calling);
    QStringList names;
    for (const TaskValue &name : result)
        names << message_text::toQString(name);
    co_return names;
}

QCoro::Task<QList<QList<DocumentAttrPtr>>> BookImExport::importChapter(QStringList files)
{
    auto calling = call(QStringLiteral("importChapter"), TaskValue::array({fileList(files)}));
    const TaskValue result = co_await std::move(calling);
    QList<QList<DocumentAttrPtr>> chapters;
    for (const TaskValue &attrs : result)
        chapters << document_message::toAttrs(attrs, WriterDocumentTypes::markOf);
    co_return chapters;
}

QCoro::Task<QString> BookImExport::importText(QStringList files)
{
    auto calling = call(QStringLiteral("importText"), TaskValue::array({fileList(files)}));
    const TaskValue result = co_await std::move(calling);
    co_return message_text::toQString(result);
}

QCoro::Task<QString> BookImExport::exportBookToTxt(qint64 bookId, QString fileName)
{
    auto calling
        = call(QStringLiteral("exportBookToTxt"), TaskValue::array({bookId, message_text::from(fileName)}));
    const TaskValue result = co_await std::move(calling);
    co_return message_text::toQString(result);
}
