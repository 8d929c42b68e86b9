#pragma once

#include <QWidget>

class AppImage;
class IconFont;

// The account's round picture, the default one when it has none or it cannot be loaded, with the
// membership badge over its bottom-right corner for the paid levels.
class MasterAvatar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int badgeSize = 16;

    explicit MasterAvatar(int size, QWidget *parent = nullptr);

    // Shows the picture at `address` (unless it shows already) and the badge or not.
    void setAccount(const QString &address, bool badge);
    AppImage *image() const { return _image; }
    IconFont *badge() const { return _badge; }

private:
    void showImage(const QString &address);

    int _size;
    AppImage *_image = nullptr;
    QString _address;
    IconFont *_badge;
};
