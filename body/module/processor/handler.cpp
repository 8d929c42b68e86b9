#include "module/processor/handler.h"

#include "util/app_exception.h"

QString Handler::noSuchFunctionText(const QString &name, const QString &function)
{
    return name + QStringLiteral("处理器未找到") + function + QStringLiteral("方法");
}

void Handler::noSuchFunction(const QString &function) const
{
    throw AppException(noSuchFunctionText(name(), function));
}
