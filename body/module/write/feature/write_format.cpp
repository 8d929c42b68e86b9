/*
 * Lays out the content through ModuleComposing.
 */
#include "write_format.h"

#include "module/write/engine/module_composing.h"

QCoro::Task<void> WriteFormat::runDirect()
{
    ModuleComposing::format();
    co_return;
}

// Script form of runDirect; WriteEngine::execute uses the native one.
QString WriteFormat::script() const
{
    return QStringLiteral("fun main {\n  _Composing.format();\n}\n");
}
