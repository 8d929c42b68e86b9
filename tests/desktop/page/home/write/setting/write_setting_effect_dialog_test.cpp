/*
 * Runs the picture effect dialog on small generated images and checks the file it leaves in the
 * background folder. Sliders and effect buttons change the editor's values, previews are rendered
 * in the background, and confirming answers with the path of the written file. An untouched JPEG
 * is copied byte for byte, while an edited picture or a PNG is encoded again, as PNG when
 * transparent and as JPEG when opaque. File names come from the fixture's clock, so tests that
 * confirm more than once move it forward each time.
 */
#include "desktop/page/home/write/setting/write_setting_effect_dialog.h"
#include "setting_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/seek/advanced_seek_bar.h"

#include <QImageReader>
#include <QTest>

namespace {

// Opens the dialog with the fixture's clock and turns slider fractions into real mouse events, so
// the bars' own handling is exercised.
class EffectDialogTest : public SettingFixture
{
protected:
    // The dialog as the background tab shows it, open and drawn.
    WriteSettingEffectDialog *open(const QString &source, Completer<QVariant> &result)
    {
        StandardDialogOptions options;
        options.btnCancel = QStringLiteral("重新选图");
        options.btnConfirm = QStringLiteral("使用");
        auto *dialog = new WriteSettingEffectDialog(source, options, &clock);
        result = dialog->open();
        // Both conditions are needed: the dialog can be ready before its preview widget exists,
        // and the tests go on to use that widget.
        EXPECT_TRUE(waitUntil([&] { return dialog->isReady() && dialog->preview(); }));
        return dialog;
    }

    // A drag from the bar's left end that ends at `fraction` of its width.
    static void release(AdvancedSeekBar *bar, double fraction)
    {
        const int y = bar->height() / 2;
        auto send = [bar, y](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            const QPointF at(x, y);
            QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &event);
        };
        // On a bar 200 wide, 0.4 gives 80: press at 0, move to 40, move to 80, release at 80.
        // Rounding and the bar's own layout can shift the value, so tests read the progress back
        // instead of assuming 40.
        const int target = int(bar->width() * fraction);
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        send(QEvent::MouseMove, target / 2, Qt::LeftButton);
        send(QEvent::MouseMove, target, Qt::LeftButton);
        // In Qt the buttons of a release event no longer include the button just let go, hence
        // NoButton here.
        send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    }

    // Waits until no render is running, so that a confirm or the end of a test does not overlap
    // with one.
    static bool rendered(WriteSettingEffectDialog *dialog)
    {
        return waitUntil([&] { return dialog->rendersInProgress() == 0; });
    }
};

TEST_F(EffectDialogTest, ConfirmingWithoutAnEffectValueCopiesTheCroppedPicture)
{
    const QString source = picture("cropped.jpg", QSize(120, 80), QColor(40, 90, 160), "JPG");
    struct Case
    {
        const char *name;
        std::function<void(WriteSettingEffectDialog *)> steps;
    };
    // Three ways to end up with no effective change. The last one goes there and back: choosing
    // the original after darkening must clear both the brightness and the slider, or the copy
    // would not match the source.
    const Case cases[] = {
        {"nothing touched", [](WriteSettingEffectDialog *) {}},
        {"blur chosen, no slider moved",
            [](WriteSettingEffectDialog *d) { d->effectButton(ImageEffect::blur)->press(); }},
        {"dark at 40, then 原图",
            [](WriteSettingEffectDialog *d) {
                d->effectButton(ImageEffect::dark)->press();
                release(d->strengthBar(), 0.4);
                EXPECT_LT(d->editor().brightnessAmount(), 0) << "dark lowers the brightness";
                d->effectButton(ImageEffect::none)->press();
                EXPECT_EQ(d->editor().brightnessAmount(), 0);
                EXPECT_EQ(d->strengthBar()->controller()->getProgress(), 0);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One second later gives this row its own file name; without it the rows would write to
        // the same path and the count of 3 at the end would fail.
        clock.now += 1000;
        Completer<QVariant> result;
        WriteSettingEffectDialog *dialog = open(source, result);
        c.steps(dialog);
        ASSERT_TRUE(rendered(dialog));
        dialog->confirmButton()->press();
        ASSERT_TRUE(waitUntil([&] { return result.isCompleted(); }));
        const QString written = result.peek().value().toString();
        EXPECT_EQ(
            written, QDir(backgroundFolder()).filePath(QString::number(clock.now) + QStringLiteral(".jpg")));
        // Equal bytes prove a plain copy. Encoding the JPEG again would lose quality and change
        // the file.
        EXPECT_EQ(bytesOf(written), bytesOf(source)) << "the cropped file, unchanged";
    }
    EXPECT_EQ(backgroundFiles().size(), 3);
}

TEST_F(EffectDialogTest, AnEditedPictureIsWrittenInTheFormatItsNameSays)
{
    const QColor colour(30, 60, 90);
    struct Case
    {
        const char *name;
        QString source;
        std::function<void(WriteSettingEffectDialog *)> steps;
        QString suffix;
        QByteArray magic;
        QByteArray format;
    };
    // Transparency decides the format, since JPEG has no alpha channel. The last row shows that a
    // source other than JPEG is converted even when nothing was edited.
    const Case cases[] = {
        {"half transparent: PNG keeps the alpha", picture("cropped.jpg", QSize(160, 90), colour, "JPG"),
            [](WriteSettingEffectDialog *d) { release(d->opacityBar(), 0.5); }, QStringLiteral(".png"),
            "\x89PNG", "png"},
        {"darkened, opaque: JPEG", picture("cropped.jpg", QSize(160, 90), colour, "JPG"),
            [](WriteSettingEffectDialog *d) {
                d->effectButton(ImageEffect::dark)->press();
                release(d->strengthBar(), 0.4);
            },
            QStringLiteral(".jpg"), "\xFF\xD8\xFF", "jpeg"},
        {"an opaque PNG untouched: JPEG", picture("cropped.png", QSize(160, 90), colour, "PNG"),
            [](WriteSettingEffectDialog *) {}, QStringLiteral(".jpg"), "\xFF\xD8\xFF", "jpeg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.now += 1000;
        Completer<QVariant> result;
        WriteSettingEffectDialog *dialog = open(c.source, result);
        c.steps(dialog);
        const int transparency = dialog->editor().transparency;
        EXPECT_EQ(transparency, dialog->opacityBar()->controller()->getProgress());
        // The first preview is made off the UI thread and may not have started when the dialog opens.
        ASSERT_TRUE(waitUntil(
            [&] { return dialog->rendersInProgress() == 0 && !dialog->preview()->picture().isNull(); }));

        dialog->confirmButton()->press();
        ASSERT_TRUE(waitUntil([&] { return result.isCompleted(); }));
        const QString written = result.peek().value().toString();
        EXPECT_EQ(written, QDir(backgroundFolder()).filePath(QString::number(clock.now) + c.suffix));
        EXPECT_TRUE(bytesOf(written).startsWith(c.magic)) << "the bytes match the name";
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), c.format);
        const QImage out = reader.read();
        ASSERT_EQ(out.size(), QSize(160, 90));
        // The middle of the 160 by 90 picture, away from any effects at the edges.
        const QColor pixel = out.pixelColor(80, 45);
        if (transparency > 0) {
            // Guards against a drag that barely registered: with a tiny transparency the alpha
            // check below could pass on a nearly opaque picture.
            ASSERT_GT(transparency, 20);
            EXPECT_TRUE(out.hasAlphaChannel());
            // Transparency is a percentage, so 50 should give an alpha of 0.5. The colour checks
            // after it allow 4 steps for rounding and JPEG loss, but would fail if a backdrop had
            // been blended in.
            EXPECT_NEAR(pixel.alphaF(), 1 - transparency / 100.0, 0.02) << "not laid over the theme";
            EXPECT_NEAR(pixel.red(), colour.red(), 4);
            EXPECT_NEAR(pixel.blue(), colour.blue(), 4);
        } else {
            EXPECT_EQ(pixel.alpha(), 255);
        }
    }
}

TEST_F(EffectDialogTest, TheStrengthSliderActsOnTheChosenEffect)
{
    const QString source = picture("cropped.jpg", QSize(60, 40), Qt::gray, "JPG");
    struct Case
    {
        const char *name;
        ImageEffect effect;
        int brightnessSign;
        bool blurs;
    };
    // The rows share one dialog, so each also checks that the effect before it was cleared: in the
    // blur row the brightness must be back at 0 after darkening.
    const Case cases[] = {
        {"变亮 raises the brightness", ImageEffect::light, 1, false},
        {"变暗 lowers it", ImageEffect::dark, -1, false},
        {"模糊 blurs", ImageEffect::blur, 0, true},
    };
    Completer<QVariant> result;
    WriteSettingEffectDialog *dialog = open(source, result);
    EXPECT_TRUE(dialog->strengthRow()->isHidden()) << "no strength for the original";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the opacity away from 0 first, so that the reset expected after choosing the
        // effect is a visible change.
        release(dialog->opacityBar(), 0.3);
        dialog->effectButton(c.effect)->press();
        EXPECT_EQ(dialog->effect(), c.effect);
        EXPECT_EQ(dialog->editor().transparency, 0) << "a new effect starts from 0";
        EXPECT_EQ(dialog->opacityBar()->controller()->getProgress(), 0);
        EXPECT_FALSE(dialog->strengthRow()->isHidden());
        release(dialog->strengthBar(), 0.6);
        const int n = dialog->strengthBar()->controller()->getProgress();
        ASSERT_GT(n, 0);
        // With the slider at 60 this expects 60 for light, -60 for dark and 0 for blur, where the
        // same number goes to the blur value instead.
        EXPECT_EQ(dialog->editor().brightnessAmount(), c.brightnessSign * n);
        EXPECT_EQ(dialog->editor().blur, c.blurs ? n : 0);
        ASSERT_TRUE(rendered(dialog));
    }
    dialog->dismiss();
    // Dismissing answers with an invalid QVariant, which a caller can tell apart from the valid
    // but empty text given by the cancel button.
    EXPECT_FALSE(result.peek().value().isValid());
}

TEST_F(EffectDialogTest, CancellingAnswersTheEmptyTextAndWritesNothing)
{
    const QString source = picture("cropped.jpg", QSize(60, 40), Qt::darkGreen, "JPG");
    Completer<QVariant> result;
    WriteSettingEffectDialog *dialog = open(source, result);
    // An edit is made first, so there is something that confirming would have written.
    release(dialog->opacityBar(), 0.5);
    ASSERT_TRUE(rendered(dialog));
    dialog->cancelButton()->press();
    ASSERT_TRUE(waitUntil([&] { return result.isCompleted(); }));
    // Validity is checked separately because toString() gives an empty text for an invalid
    // QVariant as well.
    EXPECT_TRUE(result.peek().value().isValid());
    EXPECT_EQ(result.peek().value().toString(), QString());
    EXPECT_TRUE(backgroundFiles().isEmpty());
}

} // namespace
