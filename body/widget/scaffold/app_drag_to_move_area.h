#pragma once

#include <QWidget>

#include <optional>

// Moves the window when dragged with the primary button, and toggles maximised and normal size on a
// double click; both do nothing while the user is locked in the write room. The window manager's
// move starts only once the pointer has moved: started on the press, it takes the pointer and the
// second click of a double click never arrives.
class AppDragToMoveArea : public QWidget
{
    Q_OBJECT

public:
    explicit AppDragToMoveArea(QWidget *parent = nullptr);

    // Maximised <-> normal for the window of `widget`, unless locked in the write room.
    static void toggleMaximize(QWidget *widget);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Hands the move to the window manager.
    virtual void beginSystemMove();

private:
    std::optional<QPoint> _pressedAt; // global position of a press that may become a drag
};
