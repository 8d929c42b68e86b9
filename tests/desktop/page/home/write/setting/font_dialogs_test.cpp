/*
 * Opens the font colour and font shadow dialogs over a temporary settings store, works them with
 * simulated mouse and key events, and checks what they show, return and store. Most tests walk a
 * table of cases with a new dialog per row: prepare the store, open, act, compare, close. The
 * store has to be written before the dialog opens, as the controls start from it. The last part
 * checks the sample view by itself, comparing the background it draws with pixels worked out in
 * the test.
 */
#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/setting/effect.h"
#include "desktop/page/home/write/setting/font_sample_view.h"
#include "desktop/page/home/write/setting/hex_picker.h"
#include "desktop/page/home/write/setting/palette_picker.h"
#include "desktop/page/home/write/setting/slider_picker.h"
#include "desktop/page/home/write/setting/write_font_color_custom_dialog.h"
#include "desktop/page/home/write/setting/write_font_shadow_dialog.h"
#include "font_setting_fixture.h"
#include "module/write/write_setting.h"
#include "testkit/theme_ways.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/seek/seek_bar.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Gestures for the colour dialog. They go through the real widgets, so the handling of mouse and
// keys is tested along with the colour arithmetic.
class FontColorDialogTest : public FontSettingFixture
{
protected:
    // Types the text into the hex field and presses Enter.
    static void submitHex(WriteFontColorCustomDialog *dialog, const QString &text)
    {
        dialog->hexField()->setText(text);
        // Setting the text alone is not what the tests rely on; the Enter key submits it.
        QTest::keyClick(dialog->hexField(), Qt::Key_Return);
    }
    // Drags a slider's thumb to the fraction of its width.
    static void slide(SliderPicker *slider, double fraction)
    {
        const double y = slider->height() / 2.0;
        // The press lands on the thumb wherever it is now. A fraction above 1 lets go beyond the
        // right edge, which has to count as the far end.
        drag(slider, slider->thumbCentre(), QPointF(slider->width() * fraction, y));
    }
};

// One gesture on a freshly opened dialog and the colour text expected after it, written as
// opacity, red, green, blue.
struct ColorCase
{
    const char *name;
    std::function<void(WriteFontColorCustomDialog *)> act;
    QString expected;
};

TEST_F(FontColorDialogTest, ConfirmReturnsTheMixedColourText)
{
    // A new dialog starts at #ffcc1414, which is hue 0 and value 0.8, as the first row pins down.
    // A third of the hue slider is 120 degrees, so red and green swap to 14cc14. Half opacity is
    // 127.5 of 255 and is cut to 127, hex 7f.
    const QList<ColorCase> cases {
        {"unchanged", [](auto *) {}, "#ffcc1414"},
        {"opacity slider at 0", [](auto *d) { slide(d->alphaSlider(), 0); }, "#00cc1414"},
        {"opacity slider at the far right", [](auto *d) { slide(d->alphaSlider(), 1.5); }, "#ffcc1414"},
        {"opacity slider halfway drops the fraction", [](auto *d) { slide(d->alphaSlider(), 0.5); },
            "#7fcc1414"},
        {"hue slider at a third", [](auto *d) { slide(d->hueSlider(), 1.0 / 3); }, "#ff14cc14"},
        {"hue slider at 0 is red like 360", [](auto *d) { slide(d->hueSlider(), 0); }, "#ffcc1414"},
        {"palette top right: full saturation and value",
            [](auto *d) { click(d->palette(), QPointF(d->palette()->width(), 0)); }, "#ffff0000"},
        {"palette bottom: black", [](auto *d) { click(d->palette(), QPointF(10, d->palette()->height())); },
            "#ff000000"},
        {"palette left: white at full value", [](auto *d) { click(d->palette(), QPointF(-20, -20)); },
            "#ffffffff"},
        {"hex six digits", [](auto *d) { submitHex(d, QStringLiteral("45D193")); }, "#ff45d193"},
        {"hex lower-case digits", [](auto *d) { submitHex(d, QStringLiteral("45d193")); }, "#ff45d193"},
        {"hex seven digits use the last six", [](auto *d) { submitHex(d, QStringLiteral("F45D193")); },
            "#ff45d193"},
        {"hex five digits change nothing", [](auto *d) { submitHex(d, QStringLiteral("45D19")); },
            "#ffcc1414"},
        {"hex that is no number changes nothing", [](auto *d) { submitHex(d, QStringLiteral("45G193")); },
            "#ffcc1414"},
        {"hex with a sign changes nothing", [](auto *d) { submitHex(d, QStringLiteral("-45193")); },
            "#ffcc1414"},
        {"full-width digits change nothing", [](auto *d) { submitHex(d, QStringLiteral("１２３４５６")); },
            "#ffcc1414"},
        {"hex keeps the opacity",
            [](auto *d) {
                // The opacity goes first: six hex digits carry none, so the leading 00 in the
                // result shows that the earlier value survived the new colour.
                slide(d->alphaSlider(), 0);
                submitHex(d, QStringLiteral("000080"));
            },
            "#00000080"},
        {"hue slider after a grey from the hex field",
            [](auto *d) {
                // A grey has saturation 0, so moving the hue to 120 degrees must leave it 808080.
                submitHex(d, QStringLiteral("808080"));
                slide(d->hueSlider(), 1.0 / 3);
            },
            "#ff808080"},
    };
    for (const ColorCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *dialog = new WriteFontColorCustomDialog;
        auto completion = open(dialog);
        c.act(dialog);
        // The mix is compared before confirming, so a wrong result can be told apart: a bad mix
        // fails here, a bad return value fails below.
        EXPECT_EQ(dialog->mix().finalText(), c.expected);
        EXPECT_EQ(dialog->sample()->textColor().rgba(), dialog->getFinalColor().rgba())
            << "the sample follows";
        dialog->onConfirm();
        // The result is delivered through the completer, so it is waited for before being read.
        ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
        EXPECT_EQ(completion.peek()->toString(), c.expected);
    }
}

TEST_F(FontColorDialogTest, ControlsShowTheMixedColour)
{
    auto *dialog = new WriteFontColorCustomDialog;
    auto completion = open(dialog);
    EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("CC1414"));
    // Eight digits are not read as opacity plus colour: the 1A is dropped and the opacity stays
    // FF.
    submitHex(dialog, QStringLiteral("#1A2B3C4D"));
    EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("2B3C4D")) << "the last six digits, upper case";
    EXPECT_EQ(dialog->hexField()->cursorPosition(), 6);
    const QColor mixed = dialog->getFinalColor();
    EXPECT_EQ(mixed.rgba(), 0xFF2B3C4Du);
    // The palette marker and the hue thumb sit where the colour puts them.
    const PalettePicker *palette = dialog->palette();
    // Saturation runs from left to right and value from bottom to top. For 2B3C4D the value is
    // 77/255, about 0.30, so the marker sits about 0.70 of the height down.
    EXPECT_NEAR(palette->markerCentre().x(), palette->width() * dialog->mix().saturation(), 0.01);
    EXPECT_NEAR(palette->markerCentre().y(), palette->height() * (1 - dialog->mix().value()), 0.01);
    EXPECT_NEAR(dialog->hueSlider()->value(), dialog->mix().hue(), 1e-9);

    // Refused text must not stay in the field, or it would disagree with the mixed colour.
    submitHex(dialog, QStringLiteral("zz"));
    EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("2B3C4D")) << "an unreadable text goes back";
    dialog->onCancel();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_FALSE(completion.peek()->isValid()) << "cancelled: no colour";
}

TEST_F(FontColorDialogTest, SampleCarriesTheStoredShadowInTheMixedColour)
{
    // The fields are mode, opacity, blur, horizontal and vertical offset, in that order, as the
    // checks below read them back.
    waitFor(WriteSetting::fontShadow(FontShadow {1, 0.5, 4, 2, -1}));
    auto *dialog = new WriteFontColorCustomDialog;
    auto completion = open(dialog);
    submitHex(dialog, QStringLiteral("2050A0"));
    ASSERT_TRUE(dialog->sample()->shadow().has_value());
    const FontShadow::Shadow shadow = *dialog->sample()->shadow();
    EXPECT_EQ(shadow.color.rgb(), QColor(0x20, 0x50, 0xA0).rgb()) << "mode 1 follows the mixed colour";
    // The tolerance is there because a QColor holds its alpha in integer steps, where 0.5 has no
    // exact value.
    EXPECT_NEAR(shadow.color.alphaF(), 0.5, 0.01);
    EXPECT_EQ(shadow.blurRadius, 4);
    EXPECT_EQ(shadow.offset, QPointF(2, -1));
    dialog->onCancel();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));

    // Storing no shadow has to reach the next dialog as no shadow at all, not as the default one.
    waitFor(WriteSetting::fontShadow(std::nullopt));
    dialog = new WriteFontColorCustomDialog;
    completion = open(dialog);
    EXPECT_FALSE(dialog->sample()->shadow().has_value()) << "no shadow stored";
    dialog->onCancel();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
}

// Keeps the completer of the dialog opened last, so openShadow has to come before closeWith, and a
// test handles one dialog at a time.
class FontShadowDialogTest : public FontSettingFixture
{
protected:
    // Drags a bar of the editor to the percentage.
    static void seek(Effect *effect, Effect::Bar which, int percent)
    {
        AdvancedSeekBar *bar = effect->bar(which)->bar();
        const double y = bar->height() / 2.0;
        const double x = bar->width() * percent / 100.0;
        // The press is made at the end away from the target: at 0 for targets beyond 20 pixels,
        // else at the right edge. The drag therefore has a distance to cover even when the target
        // is an end of the bar.
        mouse(bar, QEvent::MouseButtonPress, QPointF(x > 20 ? 0 : bar->width(), y), Qt::LeftButton);
        // A move event reports no changed button; the held one is passed in the buttons argument.
        mouse(bar, QEvent::MouseMove, QPointF(x, y), Qt::LeftButton, Qt::NoButton);
        mouse(bar, QEvent::MouseButtonRelease, QPointF(x, y), Qt::NoButton);
    }

    // The store must already hold what the dialog is to start from.
    WriteFontShadowDialog *openShadow()
    {
        auto *dialog = new WriteFontShadowDialog;
        _completion = open(dialog);
        return dialog;
    }
    // Ends the dialog by either way and returns once its outcome is settled, so the caller can
    // read the store next.
    void closeWith(WriteFontShadowDialog *dialog, bool confirm)
    {
        confirm ? dialog->onConfirm() : dialog->onCancel();
        ASSERT_TRUE(waitUntil([&] { return _completion.isCompleted(); }));
        // Completion of the dialog alone does not say that the key has been written or removed, so
        // pending writes are waited for too.
        waitFor(kv().waitForWrites());
    }

private:
    Completer<QVariant> _completion;
};

// One run of the shadow dialog: the store before it, the edits, how it is closed, and the stored
// text afterwards, with "<absent>" for a key that must not exist.
struct ShadowCase
{
    const char *name;
    std::optional<QString> before; // the stored text, none for no key
    std::function<void(WriteFontShadowDialog *)> act;
    bool confirm;
    QString after;
};

TEST_F(FontShadowDialogTest, StoresTheShadowOnlyOnConfirm)
{
    const QString key = WriteSettingKey::EditorFontShadow;
    // The stored text is mode, opacity, blur, horizontal offset, vertical offset. Opacity runs
    // from 0 to 1, blur from 1 to 10 and the offsets from -5 to 5, so position 79 of an offset bar
    // gives -5 + 7.9 = 2.9 and position 29 of the opacity bar gives 0.29.
    const QList<ShadowCase> cases {
        {"switch off and confirm removes the key", QStringLiteral("2:0.5:3.0:-1.0:2.0"),
            [](auto *d) { click(d->shadowSwitch()); }, true, "<absent>"},
        {"switch on and confirm stores the default", std::nullopt, [](auto *d) { click(d->shadowSwitch()); },
            true, "1:0.3:6.0:1.0:1.0"},
        {"confirm unchanged keeps the stored text", QStringLiteral("2:0.5:3.0:-1.0:2.0"), [](auto *) {}, true,
            "2:0.5:3.0:-1.0:2.0"},
        {"cancel after edits keeps the stored shadow", QStringLiteral("2:0.5:3.0:-1.0:2.0"),
            [](auto *d) {
                // A bar and the style are both changed, so that cancelling has edits of either
                // kind to throw away.
                seek(d->effect(), Effect::size, 100);
                click(d->effect()->styleButtons().at(2));
            },
            false, "2:0.5:3.0:-1.0:2.0"},
        {"cancel after switching off keeps the key", QStringLiteral("1:0.3:6.0:1.0:1.0"),
            [](auto *d) { click(d->shadowSwitch()); }, false, "1:0.3:6.0:1.0:1.0"},
        {"style and bars are stored", std::nullopt,
            [](auto *d) {
                // The switch comes first because the editor ignores input while there is no
                // shadow. The style button at index 2 stands for mode 3.
                click(d->shadowSwitch());
                click(d->effect()->styleButtons().at(2));
                seek(d->effect(), Effect::size, 100);
                seek(d->effect(), Effect::opacity, 29);
                seek(d->effect(), Effect::offsetX, 0);
                seek(d->effect(), Effect::offsetY, 79);
            },
            true, "3:0.29:10.0:-5.0:2.9"},
        {"size bar at 0 gives blur 1", std::nullopt,
            [](auto *d) {
                // The low end of the size bar is blur 1, not 0; the other fields keep their
                // defaults.
                click(d->shadowSwitch());
                seek(d->effect(), Effect::size, 0);
            },
            true, "1:0.3:1.0:1.0:1.0"},
        {"the switched-off editor takes no input", std::nullopt,
            [](auto *d) {
                // The switch is left off on purpose: neither the style nor the bar may bring a
                // shadow into being, so confirming still leaves no key.
                click(d->effect()->styleButtons().at(3));
                seek(d->effect(), Effect::size, 100);
            },
            true, "<absent>"},
        {"switching off and on again starts from the default", QStringLiteral("4:1.0:10.0:-5.0:5.0"),
            [](auto *d) {
                // The first click drops the stored shadow and the second starts anew, so none of
                // 4:1.0:10.0:-5.0:5.0 may come back.
                click(d->shadowSwitch());
                click(d->shadowSwitch());
            },
            true, "1:0.3:6.0:1.0:1.0"},
    };
    for (const ShadowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so a row without a stored text has to remove the key an
        // earlier row may have left.
        if (c.before)
            waitFor(kv().setString(key, *c.before));
        else
            waitFor(kv().remove(key));
        auto *dialog = openShadow();
        c.act(dialog);
        closeWith(dialog, c.confirm);
        EXPECT_EQ(stored(key), c.after);
    }
}

// A stored shadow text and the four bar positions the dialog must show for it.
struct PositionCase
{
    const char *name;
    QString stored;
    Effect::Positions expected;
};

TEST_F(FontShadowDialogTest, BarsStartAtTheStoredShadow)
{
    // Positions are listed as opacity, size, offset x, offset y, and fractions are cut. Blur 6 is
    // (6 - 1) / 9, or 55.6 percent, shown as 55. An offset of 1 is (1 + 5) / 10, shown as 60, and
    // -0.05 is 49.5 percent, shown as 49.
    const QList<PositionCase> cases {
        {"default shadow", "1:0.3:6.0:1.0:1.0", {30, 55, 60, 60}},
        {"opacity 0.29 is not cut to 28", "1:0.29:1.0:0.0:0.0", {29, 0, 50, 50}},
        {"largest values", "4:1.0:10.0:5.0:5.0", {100, 100, 100, 100}},
        {"smallest values", "3:0.0:1.0:-5.0:-5.0", {0, 0, 0, 0}},
        {"negative offsets cut towards zero", "1:0.3:6.0:-2.9:-0.05", {30, 55, 21, 49}},
        {"unreadable text reads as the default", "1:x:6:1:1", {30, 55, 60, 60}},
    };
    for (const PositionCase &c : cases) {
        SCOPED_TRACE(c.name);
        waitFor(kv().setString(WriteSettingKey::EditorFontShadow, c.stored));
        auto *dialog = openShadow();
        const Effect *effect = dialog->effect();
        // Built in the field order of the expected values; a changed order here would compare the
        // wrong bars.
        const Effect::Positions shown {effect->progress(Effect::opacity), effect->progress(Effect::size),
            effect->progress(Effect::offsetX), effect->progress(Effect::offsetY)};
        EXPECT_EQ(shown, c.expected);
        // This holds for the unreadable text as well: it counts as the default shadow, not as
        // none.
        EXPECT_TRUE(dialog->shadowSwitch()->value());
        closeWith(dialog, false);
    }
}

TEST_F(FontShadowDialogTest, EveryBarPositionReadsBackAsItself)
{
    // Sends each position through value, stored text and back, because a loss on the way would
    // make a bar jump when the dialog is opened again. The text needs more than one decimal for
    // this: between 1.0 and 10.0 there are just 91 such numbers, but the size bar has 101
    // positions.
    for (int p = 0; p <= 100; ++p) {
        FontShadow shadow;
        shadow.blur = Effect::valueAt(Effect::size, p);
        shadow.opacity = Effect::valueAt(Effect::opacity, p);
        shadow.dx = Effect::valueAt(Effect::offsetX, p);
        // The vertical offset runs against the horizontal one, so mixing the two up shows at every
        // position but 50.
        shadow.dy = Effect::valueAt(Effect::offsetY, 100 - p);
        const Effect::Positions back = Effect::positionsOf(FontShadow::fromString(shadow.toString()));
        EXPECT_EQ(back, (Effect::Positions {p, p, p, 100 - p})) << "position " << p;
    }
}

TEST_F(FontShadowDialogTest, SampleFollowsTheEditedShadowInTheEditorColour)
{
    waitFor(WriteSetting::fontColor(QStringLiteral("#FF487AB9")));
    // Without the key the dialog opens switched off, which the next checks need.
    waitFor(kv().remove(WriteSettingKey::EditorFontShadow));
    auto *dialog = openShadow();
    const FontSampleView *sample = dialog->sample();
    EXPECT_EQ(sample->textColor().rgba(), 0xFF487AB9u);
    EXPECT_FALSE(sample->shadow().has_value());
    EXPECT_FALSE(dialog->effect()->isEnabled()) << "no shadow: the editor takes no input";

    click(dialog->shadowSwitch());
    ASSERT_TRUE(sample->shadow().has_value());
    // rgb() reports an opaque colour, so the opacity of the shadow does not enter the comparison.
    EXPECT_EQ(sample->shadow()->color.rgb(), 0xFF487AB9u) << "mode 1 takes the text colour";
    EXPECT_EQ(sample->shadow()->blurRadius, 6);

    // This style has a colour of its own and must stop following the text colour.
    click(dialog->effect()->styleButtons().at(2));
    EXPECT_EQ(sample->shadow()->color.rgb(), 0xFF000000u) << "纯黑";
    seek(dialog->effect(), Effect::offsetX, 100);
    // The horizontal bar at 100 gives 5, while the vertical offset is still the default 1.
    EXPECT_EQ(sample->shadow()->offset, QPointF(5, 1));
    EXPECT_EQ(dialog->shadow()->dx, 5);

    // Switching off has to clear both the drawn shadow and the one the dialog would store.
    click(dialog->shadowSwitch());
    EXPECT_FALSE(sample->shadow().has_value());
    EXPECT_FALSE(dialog->shadow().has_value());
    closeWith(dialog, false);
}

// Without a colour of the author's the sample is in the theme's text colour, its shadow too, and it
// follows a switch of the theme while the dialog shows.
TEST_F(FontShadowDialogTest, SampleWithoutAnOwnColourTakesTheTextColourOfTheThemeShown)
{
    // A default shadow is stored so that the shadow's colour can be checked along with the text's.
    waitFor(WriteSetting::fontShadow(std::optional<FontShadow>(FontShadow {})));
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        ThemeProvider::instance()->changeTheme(way.startIn);
        auto *dialog = openShadow();
        // The switch comes after opening, so a sample that took its colour just once, when made,
        // would fail here.
        ThemeProvider::instance()->changeTheme(way.showIn);
        // Read after the switch, so it is the colour of the theme now shown.
        const QString text = themes::colorText().name(QColor::HexArgb);
        EXPECT_EQ(dialog->sample()->textColor().name(QColor::HexArgb), text);
        ASSERT_TRUE(dialog->sample()->shadow().has_value());
        EXPECT_EQ(dialog->sample()->shadow()->color.name(QColor::HexRgb), QColor(text).name(QColor::HexRgb))
            << "mode 1 takes the text colour";
        closeWith(dialog, false);
    }
    // The theme provider is shared by the tests of the process, so the day theme is set again for
    // those that follow.
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

} // namespace

namespace {

class FontSampleViewTest : public FontSettingFixture
{
};

// A stored background value and the colour the view must show for it.
struct BackgroundCase
{
    const char *name;
    QString background; // "<picture>" for a red picture file of the test, "<broken>" for a file that is no
                        // picture
    QRgb expected; // 0: the page's plain decoration
};

TEST_F(FontSampleViewTest, DrawsTheEditorBackground)
{
    QImage red(40, 20, QImage::Format_RGB32);
    // The picture has one colour, so scaling or cropping it cannot change the pixel compared. PNG
    // is lossless, which allows an exact match.
    red.fill(QColor(0xD0, 0x20, 0x20));
    const QString picture = path(QStringLiteral("bg.png"));
    ASSERT_TRUE(red.save(picture));
    const QString broken = path(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    // As on the writing page: the dialog background at 60 % over the theme's background.
    QImage under(1, 1, QImage::Format_ARGB32);
    under.fill(themes::colorBackground());
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixel is read.
        QPainter painter(&under);
        QColor veil = themes::colorDialogBackground();
        // The factor multiplies the alpha the theme colour already has, rather than replacing it.
        veil.setAlphaF(veil.alphaF() * 0.6f);
        painter.fillRect(under.rect(), veil);
    }
    const QRgb plain = under.pixel(0, 0);

    const QList<BackgroundCase> cases {
        {"no background", QString(), 0},
        {"a colour", QStringLiteral("#FF336699"), 0xFF336699},
        {"a picture file", QStringLiteral("<picture>"), 0xFFD02020},
        {"a file that is no picture", QStringLiteral("<broken>"), 0},
        {"a missing file", QStringLiteral("/nowhere/bg.png"), 0},
    };
    for (const BackgroundCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString background = c.background;
        // The paths lie in the test's temporary folder and are known at run time only, so the
        // table holds marks that are swapped here.
        if (background == QStringLiteral("<picture>"))
            background = picture;
        else if (background == QStringLiteral("<broken>"))
            background = broken;
        waitFor(WriteSetting::background(background));
        FontSampleView view;
        view.resize(300, 80);
        view.setLook(Qt::black, std::nullopt);
        // 0 can serve as the mark for the plain decoration because the colours in the table are
        // opaque and so never 0.
        const QRgb expected = c.expected ? c.expected : plain;
        // The view is drawn anew on each try, since a picture need not be there at the first
        // drawing. The pixel lies in the top rows, four below the edge, to keep away from the
        // sample text.
        EXPECT_TRUE(waitUntil([&] { return view.grab().toImage().pixel(150, 4) == expected; }, 2000))
            << std::hex << view.grab().toImage().pixel(150, 4) << " for " << expected;
    }

    // A built-in picture is the page's asset, not a file of that name.
    waitFor(WriteSetting::background(QStringLiteral("write_background1")));
    FontSampleView view;
    view.resize(300, 80);
    // The kind is compared instead of a pixel, so the test does not depend on what the asset looks
    // like.
    EXPECT_TRUE(waitUntil([&] {
        view.grab();
        return view.backdrop().shownKind() == WriteBackground::Kind::picture;
    }));
}

} // namespace
