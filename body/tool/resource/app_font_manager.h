#pragma once

#include "tool/resource/font_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where the installed fonts come from; the desktop front end installs one at start.
class SystemFonts
{
public:
    virtual ~SystemFonts() = default;
    virtual QCoro::Task<QList<FontInfo>> getFonts() = 0;
};

// The application font (all interface text) and the write font (the chapter editor, following
// the application font until set on its own), and the fonts to choose from: the two built-in ones,
// the fonts the author imported into the font folder and the installed fonts. Holds no state;
// pages make one each.
class AppFontManager
{
public:
    static inline const QString appFontKey = QStringLiteral("AppFont");
    static inline const QString writeFontKey = QStringLiteral("WriteFont");
    // The family the built-in "app" font stands for.
    static inline const QString builtInFamily = QStringLiteral("LXGW WenKai");

    // 默认字体, 霞鹜文楷, the imported fonts (folder order), the installed fonts.
    QCoro::Task<QList<FontInfo>> getFonts(
        bool includeAppSelf = true, bool includeSystem = true, bool includeUserCustom = true);

    // The stored application font; 霞鹜文楷 when absent or unreadable.
    FontInfo getAppFont() const;
    // The stored write font; the application font when absent or unreadable.
    FontInfo getWriteFont() const;
    // Stores a different application font and rebuilds the themes; the font in use changes nothing.
    void useAppFont(const FontInfo &info);
    QCoro::Task<> useWriteFont(FontInfo info);
    bool isWriteFontFollowAppFont() const;
    QCoro::Task<> writeFontFollowAppFont();

    // Lets the author pick a TrueType or OpenType file and imports it: the imported file's name,
    // or none when the author cancelled.
    QCoro::Task<std::optional<QString>> importFont();
    // Copies a font file into the font folder under its own name (replacing a file of that name);
    // its name. Fails with a message and copies nothing when the file is not a TrueType or
    // OpenType font.
    QCoro::Task<QString> addFont(QString file);
    // Deletes the imported font of that file name, if present.
    QCoro::Task<> delFont(QString family);

    static QString fontFolder();
    // The source of installed fonts (not owned).
    static void setSystemFonts(SystemFonts *fonts);
    // Installed font names in list order: names not starting with an ASCII letter or digit first,
    // each group in code-unit order; a leading "@" (vertical variants) dropped, duplicates once.
    static QStringList sortSystemFontNames(const QStringList &names);
};

// The family of the application font for the themes: none for the platform's default, "app" for
// the built-in font, otherwise an installed or imported family (an imported file starts loading).
std::optional<QString> loadAppFontFamily();
// The family of the write font for the editor; the themes' application font family when the write
// font follows it.
std::optional<QString> loadWriteFontFamily();
