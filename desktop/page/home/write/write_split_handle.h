#pragma once

#include <QColor>
#include <QPointer>
#include <QSplitterHandle>

#include <optional>

class QToolButton;

// A divider of the writing page's columns: a 1 px line along its middle, left open where the
// collapse button of the column beside it sits (at the bottom centre, above the footer).
class WriteSplitHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    static constexpr int buttonWidth = 12;
    static constexpr int buttonHeight = 24;

    WriteSplitHandle(Qt::Orientation orientation, QSplitter *parent);

    // The button carried (none: an open line); the handle takes it as its child but never deletes
    // or hides the one it lets go of.
    void setButton(QToolButton *button);
    QToolButton *button() const;
    // Distance of the button's lower edge from the divider's bottom.
    void setButtonOffset(int offset);
    // The line's colour (none: no line).
    void setLineColor(std::optional<QColor> color);
    std::optional<QColor> lineColor() const { return _lineColor; }
    // Where the button sits in the divider (empty without one).
    QRect buttonRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QToolButton> _button;
    int _offset = 65;
    std::optional<QColor> _lineColor;
};
