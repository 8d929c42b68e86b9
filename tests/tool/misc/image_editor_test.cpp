/*
 * Checks an ImageEditor end to end: the fixture writes a small known picture, the editor turns it
 * into PNG bytes, and the decoded pixels are compared with computed values. The copy kept in
 * source is the reference, so writePicture() has to run before source is used.
 */
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/image/image_editor.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

namespace {

class ImageEditorTest : public TempHomeTest
{
protected:
    QString writePicture()
    {
        QImage image(8, 6, QImage::Format_ARGB32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, qRgba(x * 30, y * 40, 100, 255));
        // The gradient would give (0, 0, 100) here; a bright red corner instead makes clamping and
        // blurring visible.
        image.setPixel(0, 0, qRgba(250, 10, 100, 255));
        const QString file = path("bg.png");
        EXPECT_TRUE(image.save(file));
        source = image;
        return file;
    }

    static QImage decode(const QByteArray &png)
    {
        // QImage equality also compares the format, so both sides have to be ARGB32.
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    }

    QImage source;
};

} // namespace

TEST_F(ImageEditorTest, NoEffectKeepsThePicture)
{
    ImageEditor editor(writePicture());
    EXPECT_EQ(decode(waitFor(editor.generateImageBytes())), source);
}

TEST_F(ImageEditorTest, BrightnessShiftsChannelsAndClamps)
{
    ImageEditor editor(writePicture());
    editor.brightnessDark(40);
    EXPECT_EQ(editor.brightness(), 40);
    const QImage dark = decode(waitFor(editor.generateImageBytes()));
    EXPECT_EQ(dark.pixel(0, 0), qRgba(170, 0, 20, 255)); // minus 80 per channel, clamped at 0
    EXPECT_EQ(dark.pixel(7, 5), qRgba(210 - 80, 200 - 80, 20, 255));
    // Darkening is taken off first; then 50 adds 100 per channel, so (250, 10, 100) becomes (350,
    // 110, 200) and red clamps to 255.
    editor.brightnessDark(0);
    editor.setBrightness(50);
    EXPECT_EQ(decode(waitFor(editor.generateImageBytes())).pixel(0, 0), qRgba(255, 110, 200, 255));
}

TEST_F(ImageEditorTest, TransparencyAndBlur)
{
    ImageEditor editor(writePicture());
    editor.transparency = 40;
    const QImage faded = decode(waitFor(editor.generateImageBytes()));
    // A transparency of 40 percent leaves 255 * 0.6 = 153 of alpha.
    EXPECT_EQ(qAlpha(faded.pixel(3, 3)), 153);
    editor.transparency = 0;
    editor.blur = 10;
    const QImage blurred = decode(waitFor(editor.generateImageBytes()));
    EXPECT_EQ(blurred.size(), source.size());
    EXPECT_LT(qRed(blurred.pixel(0, 0)), 250); // the odd corner pixel is spread out
    EXPECT_EQ(qAlpha(blurred.pixel(4, 4)), 255); // clamped edges keep the picture opaque
}

TEST_F(ImageEditorTest, UnreadableSourceFails)
{
    ImageEditor editor(path("missing.png"));
    EXPECT_THROW(waitFor(editor.generateImageBytes()), AppException);
}
