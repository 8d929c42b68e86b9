#pragma once

#include "desktop/page/home/bookshelf/vm/image_crop_page_data.h"
#include "page/base_view_model.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

class AppClock;

// The crop page's work: the picked picture is read and checked (a file of at most 20 MB that
// decodes to at most 8000 x 8000) before it is shown; the chosen part is encoded as JPEG at the
// request's quality and written whole (never cut short) as "img_<seconds>.jpg" in the output folder.
class ImageCropPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    static constexpr qint64 maxFileBytes = 20LL * 1024 * 1024;
    static constexpr int maxSide = 8000;

    struct Compression
    {
        int quality = 80;
        // 0 (none) .. 9 (strongest); -1 the default.
        int pngLevel = -1;
        bool operator==(const Compression &) const = default;
    };

    explicit ImageCropPageVm(
        ImageCropPageData data, const AppClock *clock = nullptr, QObject *parent = nullptr);

    const ImageCropPageData &data() const { return _data; }
    // None while loading, empty once loaded, the failure's text otherwise.
    const std::optional<QString> &loadMessage() const { return _loadMessage; }
    const QImage &image() const { return _image; }
    bool working() const { return _working; }

    // The JPEG settings for the request and the account's membership level.
    static Compression compressionFor(bool compressByVip, std::int64_t vipLevel);

    void ready() override;
    QCoro::Task<> parseImageData();
    // Crops the part of the picture (clipped to it), writes it and answers its file; none when a
    // crop is already running or it failed (the failure is shown).
    QCoro::Task<std::optional<QString>> cropImage(QRect part, std::int64_t vipLevel);

signals:
    void changed();

private:
    ImageCropPageData _data;
    const AppClock *_clock;
    std::optional<QString> _loadMessage;
    QImage _image;
    bool _working = false;
};
