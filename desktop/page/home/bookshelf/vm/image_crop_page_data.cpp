/*
 * Builds the crop request and throws for a circle without a square, positive ratio: 3:3 passes
 * like 1:1, 0:0 does not. A rectangle's ratio is taken unchecked.
 */
#include "image_crop_page_data.h"

#include "util/app_exception.h"

ImageCropPageData ImageCropPageData::make(
    QString source, std::optional<QSize> aspectRatio, bool cropCircle, bool compressByVip, QString outputDir)
{
    if (cropCircle
        && (!aspectRatio || aspectRatio->width() != aspectRatio->height() || aspectRatio->width() <= 0))
        throw AppException(QStringLiteral("裁剪圆形必须宽高比为1:1"));
    return ImageCropPageData {
        std::move(source), aspectRatio, cropCircle, compressByVip, std::move(outputDir)};
}
