#pragma once

#include <QMetaType>
#include <QSize>
#include <QString>

#include <optional>

// What the crop page is asked for: the picture, the frame's width : height (none: free), a circle
// instead of a rectangle, the quality by membership level, and where the JPEG goes (the cache folder
// when empty).
struct ImageCropPageData
{
    QString source;
    std::optional<QSize> aspectRatio;
    bool cropCircle = false;
    bool compressByVip = false;
    QString outputDir;

    // Fails with "裁剪圆形必须宽高比为1:1" for a circle whose ratio is not 1:1 (or missing).
    static ImageCropPageData make(QString source, std::optional<QSize> aspectRatio, bool cropCircle = false,
        bool compressByVip = false, QString outputDir = {});
};

Q_DECLARE_METATYPE(ImageCropPageData)
