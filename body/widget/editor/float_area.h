#pragma once

#include "module/editor/edit_session.h"
#include "simple_editor.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

class EditController;

// The floating card of one session over the editor: its title and its content read-only, moved by
// the bar at the top, resized by its other edges, with its size and place kept in the session.
class FloatArea : public QFrame
{
    Q_OBJECT

public:
    static constexpr QSizeF kInitSize {184, 252};
    static constexpr QSizeF kMinSize {120, 136};

    FloatArea(EditSession *session, EditController *controller, int index, QWidget *parent);
    ~FloatArea() override;

    // Sets the asked size (the card keeps at least its minimum); answers the old size minus the new.
    QSizeF setSizeGetDelta(double width, double height);
    void setTop(std::optional<bool> top);
    // The card stays at least half inside horizontally and below the top edge.
    void moveBy(const QPointF &delta);
    void onAvailableSizeChanged(const QSize &size);
    void onInitDataUpdate(const InitData &data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum Drag { None, Move, Resize };
    void selectFloating();

    QPointer<EditSession> _session;
    QPointer<EditController> _controller;
    QLabel *_title;
    DisplayEditor *_content;
    QSizeF _size;
    QSizeF _resizeSize;
    QPointF _position;
    double _fontSizeOffset = 0;
    std::optional<bool> _top;
    Drag _drag = None;
    QPointF _lastPointer;
};
