#pragma once

#include <QColor>
#include <QSplitter>

#include <optional>

class QToolButton;
class WriteSplitHandle;

// The writing page's column split: dividers that draw a 1 px line and carry the collapse button of
// a shown side column, still dragged as any splitter's.
class WriteSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit WriteSplitter(QWidget *parent = nullptr);

    // The divider before the widget at `index` (the splitter's own numbering).
    WriteSplitHandle *divider(int index) const;
    // The button carried by the divider before the widget at `index` (none: that divider lets go).
    void setDividerButton(int index, QToolButton *button);
    // Distance of the buttons' lower edges from the bottom.
    void setButtonOffset(int offset);
    // The dividers' line colour (none: no line, as over a background picture).
    void setLineColor(std::optional<QColor> color);

protected:
    QSplitterHandle *createHandle() override;

private:
    int _buttonOffset = 65;
    std::optional<QColor> _lineColor;
};
