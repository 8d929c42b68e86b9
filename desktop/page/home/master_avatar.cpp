/*
 * Stacks a badge over a picture widget that is replaced whenever the address changes. A failed
 * load swaps in the default picture but keeps the failed address, so the next setAccount() with
 * that address does not load it again.
 */
#include "master_avatar.h"

#include "widget/display/avatar.h"
#include "widget/icon/icon_font.h"
#include "widget/page/page_sight.h"

#include <QPointer>

MasterAvatar::MasterAvatar(int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _badge(new IconFont(IconNames::ic_pc_vip, badgeSize, std::nullopt, this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _badge->move(size - badgeSize, size - badgeSize);
    _badge->hide();
}

void MasterAvatar::setAccount(const QString &address, bool badge)
{
    // The first call draws even for an empty address, which equals the initial _address.
    if (!_image || address != _address)
        showImage(address);
    _badge->setVisible(badge);
}

void MasterAvatar::showImage(const QString &address)
{
    _address = address;
    if (_image) {
        // deleteLater() leaves the old picture alive for a while, so it is hidden at once.
        _image->hide();
        _image->deleteLater();
    }
    _image = Avatar::create(address, _size, this);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->move(0, 0);
    _image->show();
    _badge->raise();
    // The picture shows once it is loaded.
    connect(_image, &AppImage::stateChanged, this, [this] { PageSight::raise(this); });
    if (address.isEmpty())
        return;
    // A picture that cannot be loaded gives way to the default one (the address stays the one asked).
    QPointer<AppImage> image(_image);
    auto fallBack = [this, image] {
        // A late failure of a picture already replaced must not displace its successor.
        if (!image || image != _image || image->state() != AppImage::State::failed)
            return;
        const QString asked = _address;
        showImage(QString());
        _address = asked;
    };
    connect(_image, &AppImage::stateChanged, this, fallBack);
    // Covers a picture that had failed before the connection was made.
    fallBack();
}
