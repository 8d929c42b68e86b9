#pragma once

#include "widget/button/stable_btn.h"

// A choice of the create dialog, 120 x 36: selected it shows in the primary colour and takes no
// press; otherwise a divider-coloured border and the tap action.
class SelectedBtn : public StableBtn
{
    Q_OBJECT

public:
    SelectedBtn(QString text, std::function<void()> onTap, QWidget *parent = nullptr);

    const QString &text() const { return _text; }
    bool selected() const { return _selected; }
    void setSelected(bool selected);

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    std::function<void()> _onTap;
    bool _selected = false;
};
