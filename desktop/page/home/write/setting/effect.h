#pragma once

#include "module/write/font_shadow.h"
#include "widget/seek/seek_controller.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class SeekBar;
class StableBtn;

// The shadow editor: the style ("跟随字体", "主题", "纯黑", "纯白") and four bars from 0 to 100 for
// the size, the horizontal offset, the opacity and the vertical offset. Edits are written into the
// shadow it was given and reported; disabled, it is drawn faint and takes no input.
class Effect : public QWidget
{
    Q_OBJECT

public:
    enum Bar { size, offsetX, opacity, offsetY };
    // Bar positions of a shadow: opacity x 100, (blur - 1) / 9 x 100, x / 5 x 50 + 50,
    // y / 5 x 50 + 50, each cut to a whole number.
    struct Positions
    {
        int opacity = 0;
        int size = 0;
        int offsetX = 0;
        int offsetY = 0;
        bool operator==(const Positions &) const = default;
    };

    explicit Effect(std::function<void()> onChanged, QWidget *parent = nullptr);

    // Edits `shadow` (not owned) from now on and moves the bars to its values.
    void setShadow(FontShadow *shadow, bool disabled);
    bool disabled() const { return _disabled; }
    const FontShadow *shadow() const { return _shadow; }

    static Positions positionsOf(const FontShadow &shadow);
    // The value a bar position stands for, cut to two decimals.
    static double valueAt(Bar bar, int progress);

    SeekBar *bar(Bar which) const { return _bars.at(which); }
    int progress(Bar which) const { return _controllers.at(which).getProgress(); }
    // The style buttons in order (modes 1 to 4).
    const QList<StableBtn *> &styleButtons() const { return _styles; }

private:
    void chooseMode(int mode);
    void moveBar(Bar bar, int progress);
    void refreshStyles();

    std::function<void()> _onChanged;
    FontShadow *_shadow = nullptr;
    bool _disabled = false;
    std::array<SeekController, 4> _controllers;
    std::array<SeekBar *, 4> _bars {};
    QList<StableBtn *> _styles;
};
