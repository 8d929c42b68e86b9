#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The framed card every write-room dialog draws in: a lock glyph and a caption at the top, the
// content below, a padlock at the top right and a door over the top edge; with a door action the
// door is a button.
class RoomCard : public QWidget
{
    Q_OBJECT

public:
    RoomCard(
        QWidget *child, const QString &caption, std::function<void()> onDoor = {}, QWidget *parent = nullptr);

    QLabel *captionLabel() const { return _caption; }
    QWidget *door() const { return _door; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_caption;
    QWidget *_door;
};
