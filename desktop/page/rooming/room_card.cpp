#include "desktop/page/rooming/room_card.h"

#include "desktop/page/rooming/room_parts.h"
#include "tool/theme/themes.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The door over the card's top edge: a plain panel with a knob, pressable when it has an action.
class RoomDoor : public QWidget
{
public:
    RoomDoor(std::function<void()> onPressed, QWidget *parent)
        : QWidget(parent)
        , _onPressed(std::move(onPressed))
    {
        setFixedSize(40, 52);
        setObjectName(QStringLiteral("RoomDoor"));
        if (_onPressed)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themes::colorPrimary().darker(140));
        painter.drawRoundedRect(rect().adjusted(2, 2, -2, 0), 4, 4);
        painter.setBrush(themes::colorBackground2());
        painter.drawEllipse(QPointF(width() - 12, height() / 2.0), 3, 3);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (_onPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onPressed();
    }

private:
    std::function<void()> _onPressed;
};

} // namespace

RoomCard::RoomCard(QWidget *child, const QString &caption, std::function<void()> onDoor, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RoomCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->addWidget(RoomParts::text(QStringLiteral("🔒"), 24, themes::colorPrimary(), false, this));
    _caption = RoomParts::text(caption, 14, themes::colorPrimary(), true, this);
    top->addWidget(_caption);
    top->addStretch();
    column->addLayout(top);
    if (child)
        column->addWidget(child, 1);
    _door = new RoomDoor(std::move(onDoor), this);
    _door->move(24, 0);
    _door->raise();
}

void RoomCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0, 20, 0, 0), 6, 6);
    painter.fillPath(panel, themes::colorDialogBackground());
    // The padlock at the top right.
    painter.setPen(QPen(themes::colorDivider(), 3));
    painter.setBrush(Qt::NoBrush);
    const QRectF body(width() - 56, 30, 28, 22);
    painter.drawArc(QRectF(body.left() + 5, body.top() - 12, 18, 22), 0, 180 * 16);
    painter.setBrush(themes::colorDivider());
    painter.drawRoundedRect(body, 3, 3);
}
