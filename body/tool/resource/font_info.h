#pragma once

#include <QHash>
#include <QString>

#include <optional>

// A font the author can choose: the name shown and its family, which is "system" (the platform's
// default font), "app" (the built-in 霞鹜文楷), the name of an installed font, or the file name of an
// imported font in the font folder. Equal by family.
struct FontInfo
{
    QString name;
    QString family;

    bool operator==(const FontInfo &other) const { return family == other.family; }

    // An imported file: the family ends with "ttf" or "otf".
    bool isCustom() const;

    // {"name": ..., "family": ...}
    QString toJson() const;
    // nullopt when the text is not such an object.
    static std::optional<FontInfo> fromJson(const QString &text);

    static FontInfo systemDefault() { return {QStringLiteral("默认字体"), QStringLiteral("system")}; }
    static FontInfo appSelf() { return {QStringLiteral("霞鹜文楷"), QStringLiteral("app")}; }
};

inline size_t qHash(const FontInfo &info, size_t seed = 0)
{
    return qHash(info.family, seed);
}
