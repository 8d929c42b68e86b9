/*
 * Decodes a source picture once, then renders it with the current settings into PNG bytes on each
 * request. Both the decoding and the rendering go through runInBackground, working on copies of
 * the members they need. The effects run in a fixed order: brightness, blur, transparency.
 */
#include "tool/image/image_editor.h"

#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <vector>

namespace {

// Adds k to red, green and blue of every pixel (alpha unchanged), clamped to 0..255.
void addToChannels(QImage &image, int k)
{
    // Reads each pixel as a 32-bit QRgb, so the image must already be in such a format; apply()
    // converts it first.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qBound(0, qRed(p) + k, 255), qBound(0, qGreen(p) + k, 255),
                qBound(0, qBlue(p) + k, 255), qAlpha(p));
        }
    }
}

std::vector<double> gaussianKernel(double sigma)
{
    // Three sigmas to each side hold nearly all of the curve's weight: sigma 15 gives radius 45
    // and 91 weights. Sigma must be above 0, as it is a divisor below.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[size_t(i + radius)] = w;
        sum += w;
    }
    // Scaled to a sum of 1, so a plain area keeps its colour.
    for (double &w : kernel)
        w /= sum;
    return kernel;
}

// A separable Gaussian blur on premultiplied pixels with clamped edges.
QImage gaussianBlur(const QImage &source, double sigma)
{
    // Premultiplied, so the colour of a transparent pixel does not bleed into its neighbours.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<double> kernel = gaussianKernel(sigma);
    const int radius = int(kernel.size() / 2);
    const int w = image.width();
    const int h = image.height();
    // Each pass reads neighbours of the pixel it writes, so it needs a target other than its
    // source. Two passes at radius 45 read 2 × 91 = 182 pixels per result instead of 91 × 91 =
    // 8281.
    QImage pass(w, h, QImage::Format_ARGB32_Premultiplied);
    auto run = [&](const QImage &from, QImage &to, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
            for (int x = 0; x < w; ++x) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? qBound(0, x + i, w - 1) : x;
                    const int sy = horizontal ? y : qBound(0, y + i, h - 1);
                    const QRgb p = reinterpret_cast<const QRgb *>(from.constScanLine(sy))[sx];
                    const double k = kernel[size_t(i + radius)];
                    a += qAlpha(p) * k;
                    r += qRed(p) * k;
                    g += qGreen(p) * k;
                    b += qBlue(p) * k;
                }
                out[x] = qRgba(
                    int(std::lround(r)), int(std::lround(g)), int(std::lround(b)), int(std::lround(a)));
            }
        }
    };
    run(image, pass, true);
    run(pass, image, false);
    return image;
}

} // namespace

ImageEditor::ImageEditor(QString source)
    : _source(std::move(source))
{ }

QImage ImageEditor::apply(const QImage &picture, int blur, int transparency, int brightness)
{
    // The caller's picture stays unchanged: even if the format already fits and the data is
    // shared, scanLine() detaches before writing.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Brightness 50 adds 100 to each colour channel, and -100 takes away 200.
    if (brightness != 0)
        addToChannels(image, int(std::lround(brightness / 100.0 * 200)));
    // Blur 50 gives sigma 15. Zero skips the step, which the kernel could not compute.
    if (blur > 0)
        image = gaussianBlur(image, blur / 100.0 * 30).convertToFormat(QImage::Format_ARGB32);
    if (transparency > 0) {
        // Scales the alpha already there: transparency 25 turns 255 into 191, and 100 clears the
        // pixel.
        const double opacity = 1 - transparency / 100.0;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                    int(std::lround(qAlpha(line[x]) * opacity)));
        }
    }
    return image;
}

QCoro::Task<QByteArray> ImageEditor::generateImageBytes()
{
    if (!_decoded) {
        const QString source = _source;
        auto read = [source] {
            QImageReader reader(source);
            QImage image = reader.read(); // the first frame
            if (image.isNull())
                throw AppException(QStringLiteral("无法读取图片：") + reader.errorString());
            return image;
        };
        // A failed read throws before anything is stored, so the next call tries again. The editor
        // must live until this assignment is done.
        _decoded = co_await runInBackground(std::move(read));
    }
    const QImage picture = *_decoded;
    // Copied after the decoding, so settings changed during that wait still count; later changes
    // do not touch this encoding.
    const int b = blur, t = transparency, v = _brightness;
    auto encode = [picture, b, t, v] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!apply(picture, b, t, v).save(&buffer, "PNG"))
            throw AppException(QStringLiteral("图片编码失败"));
        return bytes;
    };
    co_return co_await runInBackground(std::move(encode));
}
