#pragma once

#include <QToolButton>

// The writing page's caption during a stay, in place of the window buttons: one button with the power
// glyph that opens the shut-down dialog.
class WriteRoomCaption : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int iconSize = 16;

    explicit WriteRoomCaption(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
