#pragma once

#include "tool/resource/app_font_manager.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;
class WriteSelectBox;

// The bar across the top of the writing page: the close button, the save indicator, the text-format
// choosers, the header shortcut row and the window buttons.
class WriteHeaderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;
    static constexpr int indicatorLeft = 165;
    static constexpr int choosersLeft = 230;
    static constexpr int entryWidth = 36;
    static constexpr int dividerLength = 16;

    // `onClose`: leave the page; `onSettingChanged`: a chooser stored a new value.
    WriteHeaderView(bool hasBackground, std::function<void()> onClose, std::function<void()> onSettingChanged,
        QWidget *parent = nullptr);

    // Reads the settings again: the choosers show with the top bar ("DisplayTopBar") and carry the
    // stored values; borders go while a background is chosen.
    void refresh(bool hasBackground);
    // The save indicator goes here (owned by the bar from then on).
    void setIndicator(QWidget *indicator);
    QWidget *indicator() const { return _indicator; }
    QWidget *choosers() const { return _choosers; }
    QToolButton *closeButton() const { return _close; }
    // A button at the right end, before the window caption.
    QToolButton *addEntry(const QString &glyph, const QString &label, std::function<void()> onClick);
    // The header toolbar, left of the entries; replaces the one before (none: no toolbar).
    void setShortcutBar(QWidget *bar);
    QWidget *shortcutBar() const { return _shortcutBar; }
    // The 1 px line that opens the window caption, in the bar's coordinates.
    QRect captionLine() const;
    // The divider colour of the bars, faint over a background picture.
    static QColor dividerColour(bool hasBackground);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildChoosers(bool hasBackground);
    static QString choosersFrom(bool hasBackground);
    QWidget *buildWindowCaption();
    // Stores the chosen write font, then the page takes it.
    static QCoro::Task<> storeWriteFont(QPointer<WriteHeaderView> bar, FontInfo font, bool hasBackground);
    void place();

    QToolButton *_close;
    QPointer<QWidget> _indicator;
    QWidget *_choosers = nullptr;
    QWidget *_right;
    QHBoxLayout *_shortcutSlot;
    QHBoxLayout *_entrySlot;
    QWidget *_caption = nullptr;
    QPointer<QWidget> _shortcutBar;
    std::function<void()> _onSettingChanged;
    bool _hasBackground;
    AppFontManager _fontManager;
    // What the shown choosers were built from (top bar, background, write font, the three values).
    QString _builtFrom;
};
