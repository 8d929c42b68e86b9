#pragma once

#include "desktop/page/home/write/write_header_view.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

// The bar across the top of the writing page: the close button, the save indicator, the text-format
// choosers, the header shortcut row and the window buttons.
class WriteHeaderBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;
    static constexpr int indicatorLeft = 165;
    static constexpr int choosersLeft = 230;
    static constexpr int entryWidth = 36;

    // `onClose`: leave the page; `onSettingChanged`: a chooser stored a new value.
    WriteHeaderBar(bool hasBackground, std::function<void()> onClose, std::function<void()> onSettingChanged,
        QWidget *parent = nullptr);

    // Reads the settings again: the choosers show with the top bar ("DisplayTopBar") and carry the
    // stored values; borders go while a background is chosen.
    void refresh(bool hasBackground);
    // The save indicator goes here (owned by the bar from then on).
    void setIndicator(QWidget *indicator);
    QWidget *indicator() const { return _indicator; }
    // The chooser row; none while the top bar is off.
    WriteHeaderView *choosers() const;
    QToolButton *closeButton() const { return _close; }
    // A button at the right end, before the window caption.
    QToolButton *addEntry(uint glyph, const QString &label, std::function<void()> onClick);
    // The header toolbar, left of the entries; replaces the one before (none: no toolbar).
    void setShortcutBar(QWidget *bar);
    QWidget *shortcutBar() const { return _shortcutBar; }
    // The write room's shut-down button, shown in place of the window buttons during a stay.
    QWidget *roomCaption() const { return _roomCaption; }
    // The 1 px line that opens the window caption, in the bar's coordinates.
    QRect captionLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildWindowCaption();
    void refreshCaption();
    void place();
    void placeIndicator();

    QToolButton *_close;
    QPointer<QWidget> _indicator;
    // Lies above the choosers where they meet on a narrow bar.
    QWidget *_right;
    WriteHeaderView *_choosers;
    QHBoxLayout *_shortcutSlot;
    QHBoxLayout *_entrySlot;
    QWidget *_caption = nullptr;
    QWidget *_roomCaption = nullptr;
    QList<QWidget *> _windowButtons;
    QPointer<QWidget> _shortcutBar;
    bool _hasBackground;
};
