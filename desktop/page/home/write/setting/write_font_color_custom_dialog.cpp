/*
 * Builds the colour mixing dialog around one FontColorMix, the only place the current colour is
 * kept. The palette, the sliders and the hex field write their part into it and call refresh,
 * which pushes the whole mix back to the controls, the sample and the swatch. That keeps them in
 * step whichever one the user moved. Confirming hands the mix's text to dismiss as the result.
 */
#include "write_font_color_custom_dialog.h"

#include "font_dialog_frame.h"
#include "font_sample_view.h"
#include "hex_picker.h"
#include "module/write/write_setting.h"
#include "palette_picker.h"
#include "picker_painting.h"
#include "slider_picker.h"
#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The final colour in a circle over a checkerboard.
class ColorSwatch : public QWidget
{
public:
    // Keeps a reference to the dialog's mix, not a copy, so a repaint is enough to show a changed
    // colour. The mix has to exist whenever the swatch paints.
    explicit ColorSwatch(const FontColorMix &mix, QWidget *parent = nullptr)
        : QWidget(parent)
        , _mix(mix)
    {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.setClipPath(circle);
        painter.fillRect(rect(), Qt::white);
        const int side = 8;
        for (int y = 0; y < height(); y += side) {
            // Even rows start at 0 and odd rows at 8, each then stepping by 16: the first row
            // fills x = 0, 16, 32, 48, the second 8, 24, 40. Black at alpha 31 over white gives
            // the light grey squares.
            for (int x = (y / side) % 2 == 0 ? 0 : side; x < width(); x += 2 * side)
                painter.fillRect(QRect(x, y, side, side), QColor::fromRgba(0x1F000000));
        }
        // Painted last, so the board shows through as far as the colour is transparent; the clip
        // set above keeps both inside the circle.
        painter.fillRect(rect(), _mix.finalColor());
    }

private:
    const FontColorMix &_mix;
};

QLabel *smallLabel(const QString &text, int size = 12)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(size);
    label->setFont(font);
    return label;
}

} // namespace

// The stored shadow is read once, here; the sample uses that copy for as long as the dialog lives.
WriteFontColorCustomDialog::WriteFontColorCustomDialog(QWidget *parent)
    : StandardDialog({}, FontDialogFrame::options(392), parent)
    , _shadow(WriteSetting::fontShadow())
{ }

QWidget *WriteFontColorCustomDialog::createBody()
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = FontDialogFrame::scrollingBody(460, 16, &column);

    _sample = new FontSampleView;
    column->addWidget(_sample);
    column->addWidget(smallLabel(QStringLiteral("字体颜色示意")), 0, Qt::AlignHCenter);
    column->addSpacing(8);

    _palette = new PalettePicker([this](QPointF point) {
        // x is the saturation and y the value, the same order in which refresh sets the palette's
        // position.
        _mix.setSaturationValue(point.x(), point.y());
        refresh();
    });
    column->addWidget(_palette);
    column->addSpacing(12);

    auto *lower = new QHBoxLayout;
    lower->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    _swatch = new ColorSwatch(_mix);
    left->addWidget(_swatch, 0, Qt::AlignHCenter);
    auto *hexRow = new QHBoxLayout;
    hexRow->setSpacing(4);
    hexRow->addWidget(smallLabel(QStringLiteral("#"), 14));
    _hex = new HexPicker([this](QColor color) {
        _mix.takeColor(color);
        refresh();
    });
    hexRow->addWidget(_hex);
    left->addLayout(hexRow);
    lower->addLayout(left);
    lower->addStretch();

    auto *rightBox = new QWidget;
    rightBox->setFixedWidth(210);
    auto *right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(6);
    right->addWidget(smallLabel(QStringLiteral("色彩范围")));
    QList<QColor> hues;
    // Seven stops, 0, 60, 120 and so on to 360, so the track ends at the hue it began with, the
    // circle being closed.
    for (int hue = 0; hue <= 360; hue += 60)
        hues << FontColorMix::fromHsv(hue, FontColorMix::startSaturation, FontColorMix::startValue);
    _hue = new SliderPicker(360, hues, [this](double hue) {
        _mix.setHue(hue);
        refresh();
    });
    right->addWidget(_hue);
    right->addSpacing(6);
    right->addWidget(smallLabel(QStringLiteral("不透明度")));
    _alpha = new SliderPicker(
        255, SliderPicker::TrackPainter(&PickerPainting::paintAlphaTrack), [this](double alpha) {
            _mix.setAlpha(alpha);
            refresh();
        });
    right->addWidget(_alpha);
    right->addStretch();
    lower->addWidget(rightBox);
    column->addLayout(lower);
    column->addStretch();

    // Has to come after all controls are created, since refresh uses their pointers without
    // checking them.
    refresh();
    return scroll;
}

void WriteFontColorCustomDialog::refresh()
{
    const QColor color = _mix.finalColor();
    std::optional<FontShadow::Shadow> shadow;
    if (_shadow)
        shadow = _shadow->getShadow(color);
    // The shadow is worked out anew from the mixed colour each time; with none stored, the sample
    // gets an empty optional.
    _sample->setLook(color, shadow);
    _palette->setPosition(QPointF(_mix.saturation(), _mix.value()), _mix.hue());
    _hue->setValue(_mix.hue());
    _alpha->setValue(_mix.alpha());
    // The hex field is given hsvColor(), while the sample and the swatch show finalColor().
    _hex->setColor(_mix.hsvColor());
    _swatch->update();
}

void WriteFontColorCustomDialog::onConfirm()
{
    dismiss(_mix.finalText());
}
