#pragma once

#include <QWidget>

class CloseBtn;

// A fixed-height column with a close button at the top right, a gap and the content, for dialogs that
// lay out their own header.
class DialogContainer : public QWidget
{
    Q_OBJECT

public:
    DialogContainer(QWidget *child, int height, int gap = 12,
        Qt::Alignment crossAxisAlignment = Qt::AlignLeft, QWidget *parent = nullptr);
    CloseBtn *closeButton() const { return _close; }

private:
    CloseBtn *_close;
};
