#pragma once

#include "tool/resource/app_font_manager.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppCheckboxText;
class FontColorPanel;
class OutlineBtn;
class QVBoxLayout;
class SelectBox;

// The font tab of the write-setting dialog: bold, shadow, the editor's font, size, letter spacing
// and colour (14 presets and up to six own colours; free accounts add two). Every change is stored
// at once and asks the writing page to rebuild; the tab then rebuilds from the stored values.
class TabFont : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxCustomColors = 6;
    static constexpr int freeCustomColors = 2;
    // The empty text (the theme's text colour) first.
    static const QStringList &presetColors();

    explicit TabFont(QWidget *parent = nullptr);

    AppCheckboxText *boldBox() const { return _bold; }
    OutlineBtn *shadowButton() const { return _shadow; }
    SelectBox *fontBox() const { return _font; }
    SelectBox *sizeBox() const { return _size; }
    SelectBox *spaceBox() const { return _space; }
    FontColorPanel *colorPanel() const { return _colors; }
    // The fonts to choose from, once read.
    const QList<FontInfo> &fonts() const { return _fonts; }
    bool fontsLoaded() const { return _fontsLoaded; }

    // What the rows do.
    void chooseFont(const FontInfo &font);
    void selectColor(const QString &text);
    void deleteColor(const QString &text);
    void addColor();

private:
    void rebuild();
    QWidget *buildRows();
    // A row's choice of numbers; choosing stores the number and rebuilds the page and the tab. `shown`
    // writes a stored number as the row and its menu show it (the number itself when none).
    SelectBox *numberBox(const QList<int> &values, qint64 current,
        std::function<QCoro::Task<bool>(qint64)> setter, std::function<QString(qint64)> shown = {});
    QCoro::Task<> loadFonts();
    QCoro::Task<> openShadow();
    QCoro::Task<> askCustomColor();
    QCoro::Task<> askMembership();
    QCoro::Task<> storeWriteFont(FontInfo font);

    AppFontManager _fontManager;
    QList<FontInfo> _fonts;
    bool _fontsLoaded = false;
    QVBoxLayout *_layout = nullptr;
    QWidget *_rows = nullptr;
    AppCheckboxText *_bold = nullptr;
    OutlineBtn *_shadow = nullptr;
    SelectBox *_font = nullptr;
    SelectBox *_size = nullptr;
    SelectBox *_space = nullptr;
    FontColorPanel *_colors = nullptr;
};
