#pragma once

#include <QToolButton>

// The writing page's caption during a stay, in place of the window buttons: one button that opens
// the shut-down dialog.
class WriteRoomCaption : public QToolButton
{
    Q_OBJECT

public:
    explicit WriteRoomCaption(QWidget *parent = nullptr);
};
