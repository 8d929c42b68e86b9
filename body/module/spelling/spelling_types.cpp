/*
 * Turns the race enums into their qualified names for text output, and any exception into a
 * displayable message.
 */
#include "module/spelling/spelling_types.h"

#include "util/app_exception.h"

QString toString(Lifecycle value)
{
    // Indexed by the enum's number, so the order here must follow the enum's declaration; a new
    // value needs its name added in the same place.
    static const char *const names[] = {"initial", "prepare", "running", "finish"};
    return QStringLiteral("Lifecycle.") + QLatin1String(names[int(value)]);
}

QString toString(SpellingPlay value)
{
    return value == SpellingPlay::word ? QStringLiteral("SpellingPlay.word")
                                       : QStringLiteral("SpellingPlay.time");
}

QString toString(EntryType value)
{
    static const char *const names[] = {"invite", "lobby", "reconnect", "reenter"};
    return QStringLiteral("EntryType.") + QLatin1String(names[int(value)]);
}

QString errorText(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const AppException *>(&error))
        return known->message();
    return QString::fromUtf8(error.what());
}
