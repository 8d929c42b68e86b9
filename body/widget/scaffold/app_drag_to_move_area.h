#pragma once

#include <QWidget>

// Moves the window when dragged with the primary button, and toggles maximised and normal size on a
// double click; both do nothing while the user is locked in the write room.
class AppDragToMoveArea : public QWidget
{
    Q_OBJECT

public:
    explicit AppDragToMoveArea(QWidget *parent = nullptr);

    // Maximised <-> normal for the window of `widget`, unless locked in the write room.
    static void toggleMaximize(QWidget *widget);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
