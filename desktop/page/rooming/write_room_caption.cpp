/*
 * Draws a small fixed-size button with a power glyph that opens the shutdown dialog of the current
 * AppWriteRoom.
 */
#include "desktop/page/rooming/write_room_caption.h"

#include "desktop/page/rooming/app_write_room.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QPainter>

WriteRoomCaption::WriteRoomCaption(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("WriteRoomCaption"));
    setFixedSize(24, 24);
    setToolTip(QStringLiteral("关机"));
    // The instance is looked up at each click, so a click without one does nothing.
    connect(this, &QToolButton::clicked, this, [] {
        if (AppWriteRoom *room = AppWriteRoom::instance())
            room->showShutdownDialog();
    });
}

void WriteRoomCaption::paintEvent(QPaintEvent *event)
{
    // The base paints first, or it would cover the glyph.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    GlyphIcon::paintGlyph(painter,
        QRectF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize), Glyphs::power,
        themes::colorIconActivate());
}
