/*
 * Builds a module's id and help text: "class _a { f }" contributes "{ f }", a declaration without
 * a brace only the heading.
 */
#include "module/write/engine/engine_module.h"

EngineModule::EngineModule(QString name)
    : _name(std::move(name))
{ }

QString EngineModule::nameToId(const QString &name)
{
    return QLatin1Char('_') + name;
}

QString EngineModule::helpText(const QString &name, const QString &declaration)
{
    const qsizetype brace = declaration.indexOf(QLatin1Char('{'));
    return QStringLiteral("模块：") + name + QLatin1Char('\n')
        + (brace < 0 ? QString() : declaration.mid(brace));
}
