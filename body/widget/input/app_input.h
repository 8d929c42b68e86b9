#pragma once

#include "widget/input/input_frame.h"

// The general single-line input: a box at least 40 high, the text and the hint (the text colour
// at 13 %) in the theme's overline style, 16 of inner spacing left and right, no counter. A disabled
// field keeps the text cursor over its box but takes no input. Without a focus node of its own it
// makes one.
class AppInput : public InputFrame
{
    Q_OBJECT

public:
    AppInput(Options options, AppFocusNode *focusNode = nullptr, QWidget *parent = nullptr);

private:
    void applyTheme();
};
