/*
 * Joins a fixed prefix and a suffix into a document status key.
 */
#include "module/processor/process_event.h"

QString Event::docStatus(const QString &suffix)
{
    return QStringLiteral("status:") + suffix;
}
