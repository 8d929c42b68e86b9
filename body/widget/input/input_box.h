#pragma once

#include "widget/input/input_frame.h"

// The input of the word-race dialogs and the room chat: a box exactly 40 high, text in the theme's
// headline6 style at `fontSize`, its own focus node, Enter ends editing. A disabled box is
// read-only, takes no click and shows no text cursor.
class InputBox : public InputFrame
{
    Q_OBJECT

public:
    struct BoxOptions
    {
        Options input;
        std::function<void()> onEditingComplete = {};
        std::optional<qreal> fontSize = std::nullopt;
    };

    explicit InputBox(BoxOptions options, QWidget *parent = nullptr);

protected:
    bool boxTakesClicks() const override { return isInputEnabled(); }

private:
    void applyTheme();

    std::optional<qreal> _fontSize;
};
