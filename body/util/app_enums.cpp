/*
 * Converts the shared enumerations to text and two of them back. name() holds the spelling of each
 * member, and both toString() and the lookups by name build on it, so the two directions cannot
 * drift apart. Changing a spelling in name() changes what the lookups accept.
 */
#include "util/app_enums.h"

QString name(ResourceType value)
{
    // Whatever is not avatar reads "report", so a new member needs its own case here.
    return value == ResourceType::avatar ? QStringLiteral("avatar") : QStringLiteral("report");
}

QString name(BookDisplay value)
{
    return value == BookDisplay::simple ? QStringLiteral("simple") : QStringLiteral("single");
}

QString name(ImageEffect value)
{
    // With no default label, the compiler can warn when a new member has no case. The empty text
    // after the switch is for a value outside the enumeration.
    switch (value) {
    case ImageEffect::none:
        return QStringLiteral("none");
    case ImageEffect::light:
        return QStringLiteral("light");
    case ImageEffect::dark:
        return QStringLiteral("dark");
    case ImageEffect::blur:
        return QStringLiteral("blur");
    }
    return {};
}

// The parameter has no name because the enumeration has a single member.
QString name(DisplayMode)
{
    return QStringLiteral("tab");
}

QString name(NoticeType value)
{
    switch (value) {
    case NoticeType::system:
        return QStringLiteral("system");
    case NoticeType::activity:
        return QStringLiteral("activity");
    case NoticeType::spelling:
        return QStringLiteral("spelling");
    }
    return {};
}

QString toString(ResourceType value)
{
    return QStringLiteral("ResourceType.") + name(value);
}

QString toString(BookDisplay value)
{
    return QStringLiteral("BookDisplay.") + name(value);
}

QString toString(ImageEffect value)
{
    return QStringLiteral("ImageEffect.") + name(value);
}

QString toString(DisplayMode value)
{
    return QStringLiteral("DisplayMode.") + name(value);
}

QString toString(NoticeType value)
{
    return QStringLiteral("NoticeType.") + name(value);
}

// The match is exact, including case, and takes the bare name: "simple" is found,
// "BookDisplay.simple" is not.
std::optional<BookDisplay> bookDisplayByName(const QString &text)
{
    // The members are listed by hand, so a new one must be added here or its name is not found.
    for (BookDisplay value : {BookDisplay::simple, BookDisplay::single}) {
        if (name(value) == text)
            return value;
    }
    return std::nullopt;
}

std::optional<ImageEffect> imageEffectByName(const QString &text)
{
    for (ImageEffect value : {ImageEffect::none, ImageEffect::light, ImageEffect::dark, ImageEffect::blur}) {
        if (name(value) == text)
            return value;
    }
    return std::nullopt;
}
