#pragma once

#include "widget/seek/advanced_seek_bar.h"

// The seek bar in the theme's colours: a 24 high box with 12 of padding on both sides around an
// AdvancedSeekBar with a 25 wide thumb and a 24 wide bar. It reports only while the thumb moves.
class SeekBar : public QWidget
{
    Q_OBJECT

public:
    SeekBar(SeekController *controller, std::function<void(int)> onProgress, QWidget *parent = nullptr);

    AdvancedSeekBar *bar() const { return _bar; }

private:
    void applyTheme();

    AdvancedSeekBar *_bar;
};
