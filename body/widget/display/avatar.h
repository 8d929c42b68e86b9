#pragma once

#include "widget/display/app_image.h"

// A user's picture: the network picture at the address, or the program's default picture
// ("assets/images/" + defaultImg + ".jpg", or the drawing ".svg" where there is no photograph) when
// the address is empty; a circle unless told otherwise.
class Avatar
{
public:
    struct Options
    {
        std::optional<double> borderRadius = std::nullopt;
        QString defaultImg = QStringLiteral("pic_avatar");
        ImageShape shape = ImageShape::circle;
    };

    static AppImage *create(const QString &address, double size, Options options, QWidget *parent = nullptr);
    static AppImage *create(const QString &address, double size, QWidget *parent = nullptr)
    {
        return create(address, size, Options {}, parent);
    }
    static QString defaultAsset(const QString &defaultImg);
};
