/*
 * Edits a font shadow in place through style buttons and four seek bars. setShadow() hands over
 * the shadow and moves the controls to match; chooseMode() and moveBar() then write into that same
 * object and call the change callback. The panel keeps only the pointer, so the shadow must
 * outlive its use here. Bars work in whole positions from 0 to 100, which valueAt() and
 * positionsOf() convert to real values and back.
 */
#include "effect.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/seek/seek_bar.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Whole part of a value, with a margin for the error of the floating-point product (0.29 x 100 is
// 28.999…, which must read 29).
double cut(double value)
{
    // The margin takes the sign of the value, so it moves away from zero on both sides:
    // -28.9999999 gives -29, just as 28.9999999 gives 29.
    return std::trunc(value + std::copysign(1e-6, value));
}

// Drops what lies beyond two decimals without rounding: 1.999 becomes 1.99.
double cutHundredths(double value)
{
    return cut(value * 100) / 100;
}

// A style choice: a 40-high outlined box whose border and text take the selection colour when
// chosen.
class StyleButton : public StableBtn
{
public:
    StyleButton(QString text, std::function<void()> onPressed)
        : _text(std::move(text))
    {
        setGuarded(false);
        setFeedbackRadius(4);
        setFixedHeight(40);
        setOnPressed(std::move(onPressed));
    }
    void setChosen(bool chosen)
    {
        _chosen = chosen;
        update();
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = _chosen ? themes::colorIconSelect() : themes::colorDivider();
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole
        // pixels inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(_chosen ? themes::colorIconSelect() : themes::colorText());
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    bool _chosen = false;
};

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

Effect::Effect(std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(caption(QStringLiteral("阴影风格")));
    auto *styles = new QHBoxLayout;
    styles->setSpacing(10);
    const QStringList names {
        QStringLiteral("跟随字体"), QStringLiteral("主题"), QStringLiteral("纯黑"), QStringLiteral("纯白")};
    for (int i = 0; i < names.size(); ++i) {
        // Modes count from 1 while the buttons count from 0; refreshStyles() relies on the same
        // shift.
        const int mode = i + 1;
        auto *button = new StyleButton(names.at(i), [this, mode] { chooseMode(mode); });
        _styles << button;
        styles->addWidget(button, 1);
    }
    column->addLayout(styles);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    const struct
    {
        Bar bar;
        QString name;
        int row;
        int column;
    } cells[] = {
        {size, QStringLiteral("阴影大小"), 0, 0},
        {offsetX, QStringLiteral("水平偏移量"), 0, 1},
        {opacity, QStringLiteral("阴影透明度"), 2, 0},
        {offsetY, QStringLiteral("垂直偏移量"), 2, 1},
    };
    for (const auto &cell : cells) {
        const Bar which = cell.bar;
        grid->addWidget(caption(cell.name), cell.row, cell.column);
        // The bar and setShadow() share this controller, which is how loading a shadow moves the
        // bar. Captions take grid rows 0 and 2, with each bar in the row beneath.
        auto *seek
            = new SeekBar(&_controllers[which], [this, which](int progress) { moveBar(which, progress); });
        _bars[which] = seek;
        grid->addWidget(seek, cell.row + 1, cell.column);
    }
    column->addLayout(grid);
}

void Effect::setShadow(FontShadow *shadow, bool disabled)
{
    _shadow = shadow;
    _disabled = disabled;
    // Without a shadow the bars keep their last positions, and the two edit methods do nothing.
    if (shadow) {
        const Positions at = positionsOf(*shadow);
        _controllers[opacity].setProgress(at.opacity);
        _controllers[size].setProgress(at.size);
        _controllers[offsetX].setProgress(at.offsetX);
        _controllers[offsetY].setProgress(at.offsetY);
    }
    setEnabled(!disabled);
    if (disabled) {
        // setGraphicsEffect() deletes the effect installed before, so repeated calls do not pile
        // up effects; passing null removes the fading.
        auto *faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(0.4);
        setGraphicsEffect(faint);
    } else {
        setGraphicsEffect(nullptr);
    }
    refreshStyles();
    for (SeekBar *seek : _bars)
        seek->update();
}

// Maps blur 1 to 10 and offsets -5 to 5 onto 0 to 100: blur 5.5 gives 50, an offset of 0 gives 50
// and one of 2.5 gives 75.
Effect::Positions Effect::positionsOf(const FontShadow &shadow)
{
    return {int(cut(shadow.opacity * 100)), int(cut((shadow.blur - 1) / 9 * 100)),
        int(cut(shadow.dx / 5 * 50 + 50)), int(cut(shadow.dy / 5 * 50 + 50))};
}

// The inverse of positionsOf(), cut to two decimals. Position 33 gives a size of 0.33 x 9 + 1 =
// 3.97, which maps back to 33; position 60 gives an offset of 1.
double Effect::valueAt(Bar bar, int progress)
{
    switch (bar) {
    case size:
        return cutHundredths(progress / 100.0 * 9 + 1);
    case opacity:
        return cutHundredths(progress / 100.0);
    case offsetX:
    case offsetY:
        return cutHundredths((progress - 50) / 50.0 * 5);
    }
    return 0;
}

void Effect::chooseMode(int mode)
{
    if (_disabled || !_shadow)
        return;
    _shadow->mode = mode;
    refreshStyles();
    if (_onChanged)
        _onChanged();
}

void Effect::moveBar(Bar bar, int progress)
{
    if (_disabled || !_shadow)
        return;
    double *field = nullptr;
    switch (bar) {
    case size:
        field = &_shadow->blur;
        break;
    case opacity:
        field = &_shadow->opacity;
        break;
    case offsetX:
        field = &_shadow->dx;
        break;
    case offsetY:
        field = &_shadow->dy;
        break;
    }
    const double value = valueAt(bar, progress);
    // Exact comparison works because the same position yields the same double, so a repeated
    // report of one position does not call the callback again.
    if (*field == value)
        return;
    *field = value;
    if (_onChanged)
        _onChanged();
}

// Lights the button whose number equals the mode; without a shadow none is lit. The cast relies on
// the constructor putting only StyleButton objects into _styles.
void Effect::refreshStyles()
{
    for (int i = 0; i < _styles.size(); ++i)
        static_cast<StyleButton *>(_styles.at(i))->setChosen(_shadow && _shadow->mode == i + 1);
}
