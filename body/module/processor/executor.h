#pragma once

#include "module/processor/task_service.h"

// A service of the worker thread that the UI thread calls.
class Executor : public TaskService
{
public:
    // "<name>执行器未找到<function>方法"
    [[noreturn]] void noSuchFunction(const QString &function) const override;
    static QString noSuchFunctionText(const QString &name, const QString &function);

protected:
    // The task "Biz"/function to the UI thread, without parameters, or with the one value.
    static QCoro::Task<TaskValue> handler(QString function);
    static QCoro::Task<TaskValue> handler1(QString function, TaskValue value);
};
