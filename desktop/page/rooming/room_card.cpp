/*
 * Draws the frame shared by the write-room dialogs and lays out its caption row, content and door.
 * The card paints the panel and the padlock itself, so child widgets appear above them, while the
 * door is a separate widget placed outside the layout. Both pictures are looked up and rendered on
 * each paint, so a repaint is enough to show another theme's pictures.
 */
#include "desktop/page/rooming/room_card.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// `asset` is a resource path without the ":/" prefix. The picture keeps its proportions, so it may
// leave part of `area` empty.
void paintPicture(QPainter &painter, const QString &asset, const QRectF &area)
{
    QSvgRenderer picture(QStringLiteral(":/") + asset);
    picture.setAspectRatioMode(Qt::KeepAspectRatio);
    picture.render(&painter, area);
}

// The door over the card's top edge, pressable when it has an action.
class RoomDoor : public QWidget
{
public:
    RoomDoor(std::function<void()> onPressed, QWidget *parent)
        : QWidget(parent)
        , _onPressed(std::move(onPressed))
    {
        setFixedSize(RoomCard::doorSize);
        setObjectName(QStringLiteral("RoomDoor"));
        if (_onPressed)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPicture(painter, RoomCard::doorPicture(), rect());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must fall inside the door, so dragging off it cancels the press. The test of
        // `_onPressed` matters because calling an empty function throws.
        if (_onPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onPressed();
    }

private:
    std::function<void()> _onPressed;
};

} // namespace

RoomCard::RoomCard(
    QWidget *child, uint icon, const QString &caption, std::function<void()> onDoor, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RoomCard"));
    auto *column = new QVBoxLayout(this);
    // The panel starts at y 20, so the top margin of 40 leaves 20 pixels between its edge and the
    // caption row.
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    // Right of the door, which stands over the same corner.
    top->setContentsMargins(doorSize.width() + 8, 0, 0, 0);
    // The colour is passed as a function, not a value, so it can be asked again later.
    _icon = GlyphIcon::following(
        icon, iconSize, [] { return themes::colorPrimary(); }, this);
    _icon->setObjectName(QStringLiteral("RoomCardIcon"));
    top->addWidget(_icon);
    _caption = ThemedText::text(caption, 14, themes::colorPrimary, true, this);
    top->addWidget(_caption);
    top->addStretch();
    column->addLayout(top);
    // The content takes all the spare height; a card without a child shows just the caption row.
    if (child)
        column->addWidget(child, 1);
    _door = new RoomDoor(std::move(onDoor), this);
    // Set by hand at the same left margin of 24: the door spans x 24 to 64 and the icon starts at
    // 72. Of its 52 pixels of height, 20 stand above the panel.
    _door->move(24, 0);
    _door->raise();
}

void RoomCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The top 20 pixels stay unpainted so the door can rise over the panel's edge.
    panel.addRoundedRect(QRectF(rect()).adjusted(0, 20, 0, 0), 6, 6);
    painter.fillPath(panel, themes::colorDialogBackground());
    // Sits 12 pixels from the right edge and 6 below the panel's top: in a card 400 wide it spans
    // x 332 to 388.
    paintPicture(painter, padlockPicture(), QRectF(width() - 68, 26, 56, 56));
}

QString RoomCard::doorPicture()
{
    return themes::image(QStringLiteral("rooming/pic_darkroom_popup_gate"), QStringLiteral("svg"));
}

QString RoomCard::padlockPicture()
{
    return themes::image(QStringLiteral("rooming/ic_darkroom_popup_bg_lock"), QStringLiteral("svg"));
}
