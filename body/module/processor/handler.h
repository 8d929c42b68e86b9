#pragma once

#include "module/processor/task_service.h"

// A service of the UI thread that the worker calls.
class Handler : public TaskService
{
public:
    // "<name>处理器未找到<function>方法"
    [[noreturn]] void noSuchFunction(const QString &function) const override;
    static QString noSuchFunctionText(const QString &name, const QString &function);
};
