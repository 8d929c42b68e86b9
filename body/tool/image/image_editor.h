#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// Makes custom editor backgrounds: the source picture with blur (0..100), transparency (0..100) and
// brightness (-100..100; negative darkens) applied, encoded as PNG.
class ImageEditor
{
public:
    explicit ImageEditor(QString source);

    int blur = 0;
    int transparency = 0;

    // The absolute brightness amount.
    int brightness() const { return qAbs(_brightness); }
    int brightnessAmount() const { return _brightness; }
    void setBrightness(int value) { _brightness = value; }
    // Darkens by `value`.
    void brightnessDark(int value) { _brightness = -value; }

    // The picture with the effects applied, as PNG. Fails when the source cannot be read or decoded.
    QCoro::Task<QByteArray> generateImageBytes();

    // The effects applied to a decoded picture.
    static QImage apply(const QImage &picture, int blur, int transparency, int brightness);

private:
    QString _source;
    std::optional<QImage> _decoded; // decoded on first use and kept
    int _brightness = 0;
};
