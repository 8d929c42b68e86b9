#pragma once

#include "widget/button/select_menu_panel.h"

#include <QVariant>
#include <QWidget>

#include <functional>

// The chooser of a setting row: a bordered box `width` wide and 28 high showing `text` and a down
// arrow. A click opens the choices that `data` returns below it (as wide as the box, the current one
// marked); choosing one calls `onSelected` with it. The box keeps no state: the row that owns it
// rebuilds with the new text.
class SelectBox : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString text;
        std::function<SelectMenuData()> data;
        std::function<void(const QVariant &)> onSelected;
        int width = 188;
        // Item to text (none: the item's own text).
        std::function<QString(const QVariant &)> itemFormatter = {};
        // A widget for the item instead of its text.
        std::function<QWidget *(const QVariant &)> itemBuilder = {};
    };

    static constexpr int boxHeight = 28;
    static constexpr int menuGap = 8;

    explicit SelectBox(Options options, QWidget *parent = nullptr);

    QString text() const { return _options.text; }
    // The choices and the marked one as a click would show them.
    SelectMenuData data() const;
    SelectMenuPanel *menu() const { return _menu; }
    // What the menu calls the item.
    QString itemText(const QVariant &item) const;
    // What choosing an entry of the menu does.
    void choose(const QVariant &item);

private:
    Options _options;
    SelectMenuPanel *_menu;
};
