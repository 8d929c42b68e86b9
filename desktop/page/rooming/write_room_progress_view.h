#pragma once

#include "module/write/rooming/write_room.h"

#include <QWidget>

// The stay's progress over the writing page's footer: a 20 px bar, with "小黑屋" and the progress
// text as the tooltip around the progress point.
class WriteRoomProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit WriteRoomProgressView(WriteRoomLocking locking, QWidget *parent = nullptr);

    double progress() const;
    QString tipText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    WriteRoomLocking _locking;
};
