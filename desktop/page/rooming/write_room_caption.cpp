#include "desktop/page/rooming/write_room_caption.h"

#include "desktop/page/rooming/app_write_room.h"

WriteRoomCaption::WriteRoomCaption(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("WriteRoomCaption"));
    setFixedSize(24, 24);
    setText(QStringLiteral("⏻"));
    setToolTip(QStringLiteral("关机"));
    connect(this, &QToolButton::clicked, this, [] {
        if (AppWriteRoom *room = AppWriteRoom::instance())
            room->showShutdownDialog();
    });
}
