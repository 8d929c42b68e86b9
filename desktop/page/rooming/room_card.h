#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

class QLabel;

// The framed card every write-room dialog draws in: a 32-pixel glyph and a caption at the top, the
// content below, the theme's padlock picture at the top right and its door picture over the top edge;
// with a door action the door is a button.
class RoomCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int iconSize = 32;
    static constexpr QSize doorSize {40, 52};

    RoomCard(QWidget *child, uint icon, const QString &caption, std::function<void()> onDoor = {},
        QWidget *parent = nullptr);

    // The pictures of the current theme.
    static QString doorPicture();
    static QString padlockPicture();

    QWidget *icon() const { return _icon; }
    QLabel *captionLabel() const { return _caption; }
    QWidget *door() const { return _door; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_icon;
    QLabel *_caption;
    QWidget *_door;
};
