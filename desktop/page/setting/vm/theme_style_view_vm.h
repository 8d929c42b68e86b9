#pragma once

#include "page/base_view_model.h"
#include "tool/resource/app_font_manager.h"
#include "tool/resource/font_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The personal settings page: the installed fonts and the program's own fonts followed by the
// imported ones, the program font, importing and deleting the author's fonts. Every other control
// of the page stores its setting through its own service; nothing is kept here but the lists.
class ThemeStyleViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ThemeStyleViewVm(QObject *parent = nullptr);

    void ready() override;
    void refresh() override;
    // Reads both lists again.
    QCoro::Task<> reload();

    const QList<FontInfo> &systemFonts() const { return _systemFonts; }
    // 默认字体, 霞鹜文楷, then the imported fonts in folder order.
    const QList<FontInfo> &appFonts() const { return _appFonts; }
    FontInfo appFont() const { return _fonts.getAppFont(); }
    FontInfo writeFont() const { return _fonts.getWriteFont(); }
    bool isWriteFontFollowAppFont() const { return _fonts.isWriteFontFollowAppFont(); }
    // The program font is one of the installed fonts.
    bool appFontIsSystem() const;

    void useAppFont(const FontInfo &font);
    QCoro::Task<> setWriteFontApart(bool apart);

    // Paid levels (advance, profession) may import more than one font and use every sound pack.
    static bool isMember();
    // False when an imported font exists and the account is not a member.
    bool canImportFont() const;
    // The picker, then the copy into the font folder; "导入成功" and the lists again. A cancelled
    // picker does nothing; a failure is a toast and the lists stay.
    QCoro::Task<bool> addFont();
    // Deletes the imported font; the program font falls back to 默认字体 and the editor font is
    // stored as 默认字体 when it was the deleted one.
    QCoro::Task<bool> delFont(FontInfo font);

    // Read-aloud while typing: 0 off, 1 each typed piece, 2 each finished sentence (0 for an account
    // without the voice-reading right). An open writing page follows the change at once.
    static qint64 editingSpeak();
    static bool canEditingSpeak();
    QCoro::Task<> setEditingSpeak(qint64 mode);

    // The looped ambient sound started here, while one plays; it stops with the program or a sign-out.
    static QStringList ambientSounds();
    static QString ambientSoundName(const QString &sound);
    static std::optional<QString> ambientSound();
    static bool canAmbientSound();
    // Starts the sound at the volume (0…1), stopping another one of this page; fails with the
    // player's message.
    void playAmbientSound(const QString &sound, double volume);
    void stopAmbientSound();
    static double ambientVolume();
    void setAmbientVolume(double volume);

    static inline const QString ambientGroup = QStringLiteral("setting");

signals:
    void fontsChanged();
    // A write setting changed that an open writing page follows.
    void writeSettingChanged();

private:
    AppFontManager _fonts;
    QList<FontInfo> _systemFonts;
    QList<FontInfo> _appFonts;
    quint64 _loads = 0;
};
