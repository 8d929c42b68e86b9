#include "module/write/engine/module_slot.h"

QString declarationOf(const QString &id, std::initializer_list<const char *> members)
{
    QString text = QStringLiteral("external class ") + id + QStringLiteral(" {\n");
    for (const char *member : members) {
        const QString line = QString::fromUtf8(member);
        // Lines that declare nothing are kept as written (blank, empty, four spaces).
        if (line.trimmed().isEmpty())
            text += line + QLatin1Char('\n');
        else
            text += QStringLiteral("  static fun ") + line + QStringLiteral(";\n");
    }
    return text + QStringLiteral("}\n    ");
}
