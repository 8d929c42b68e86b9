#pragma once

#include "module/processor/handler.h"

// "WriterDocumentBasicDao": the sync records (the `document` table) of the writer database of the
// task's uid (the first parameter), for the worker's sync engine. Id and cid lists of any length;
// the queries read them in IN lists of at most 999.
class WriterDocumentBasicDaoHandler : public Handler
{
public:
    QString name() const override { return QStringLiteral("WriterDocumentBasicDao"); }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;
};
