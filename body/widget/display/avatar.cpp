/*
 * Chooses where a user's picture comes from, the network or the program's own assets, and puts it
 * in a square AppImage.
 */
#include "widget/display/avatar.h"

#include <QFile>

AppImage *Avatar::create(const QString &address, double size, Options options, QWidget *parent)
{
    const AppImage::Box box {
        size, size, options.borderRadius.value_or(0), options.shape, Qt::KeepAspectRatioByExpanding};
    AppImage *image = address.isEmpty() ? AppImage::asset(defaultAsset(options.defaultImg), box, parent)
                                        : AppImage::network(address, box, parent);
    image->setObjectName(address);
    return image;
}

QString Avatar::defaultAsset(const QString &defaultImg)
{
    // A photograph, or else a drawing.
    const QString photo = QStringLiteral("assets/images/") + defaultImg + QStringLiteral(".jpg");
    // The ":/" prefix serves the lookup in the Qt resources and is left off the answer; the
    // drawing's name is returned without a lookup.
    if (QFile::exists(QStringLiteral(":/") + photo))
        return photo;
    return QStringLiteral("assets/images/") + defaultImg + QStringLiteral(".svg");
}
