#pragma once

#include "widget/scaffold/app_drag_to_move_area.h"

class CaptionButton;

// The strip that moves the window and carries the minimise, maximise and close buttons.
class WindowCaption : public AppDragToMoveArea
{
    Q_OBJECT

public:
    explicit WindowCaption(int height = 32, bool hideButtons = false, QWidget *parent = nullptr);

    // The window actions, each refused while locked in the write room.
    static void minimize(QWidget *widget);
    static void close(QWidget *widget);

    CaptionButton *minimizeButton() const { return _minimize; }
    CaptionButton *maximizeButton() const { return _maximize; }
    CaptionButton *closeButton() const { return _close; }

private:
    CaptionButton *_minimize = nullptr;
    CaptionButton *_maximize = nullptr;
    CaptionButton *_close = nullptr;
};

// One of the three caption buttons, drawn for the current theme.
class CaptionButton : public QWidget
{
    Q_OBJECT

public:
    enum Kind { Minimize, Maximize, Close };
    CaptionButton(Kind kind, QWidget *parent = nullptr);
    Kind kind() const { return _kind; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind _kind;
    bool _hovered = false;
};
