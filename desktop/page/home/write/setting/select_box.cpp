/*
 * Wraps a painted box in a SelectMenuPanel, which gets its choices from the data callback and
 * hands the chosen item to onSelected. The face only draws, and its text is fixed when it is made,
 * so a choice does not change what the box shows; that takes a new box with the new text. The
 * public methods reach the same callbacks without going through the menu.
 */
#include "desktop/page/home/write/setting/select_box.h"

#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// What the box shows: the border, the text cut with an ellipsis and the arrow.
class SelectBoxFace : public QWidget
{
public:
    SelectBoxFace(QString text, int width)
        : _text(std::move(text))
    {
        setFixedSize(width, SelectBox::boxHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(_text);
        setToolTip(_text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themes::colorDialogDivider(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

        constexpr int arrowSpace = 24;
        QFont font = this->font();
        font.setPixelSize(11);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(themes::colorText());
        // Keeps 10 free on the left and the arrow's 24 on the right: a box 100 wide leaves 66 for
        // the text.
        const QRect textRect = rect().adjusted(10, 0, -arrowSpace, 0);
        // Measured with the painter's metrics, so the font has to be set on the painter before
        // this.
        const QString shown = painter.fontMetrics().elidedText(_text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);

        // The arms rise 4 from the tip, so placing it 2 below the middle centres the arrow
        // vertically.
        const QPointF tip(width() - 14, height() / 2.0 + 2);
        QPainterPath arrow;
        arrow.moveTo(tip + QPointF(-4, -4));
        arrow.lineTo(tip);
        arrow.lineTo(tip + QPointF(4, -4));
        painter.setPen(QPen(themes::colorIconInactivate(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The brush is still empty from the border above, so the open path stays a line and is not
        // filled.
        painter.drawPath(arrow);
    }

private:
    QString _text;
};

} // namespace

SelectBox::SelectBox(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setFixedSize(_options.width, boxHeight);
    SelectMenuOptions menuOptions;
    // The menu gets the box's own width, so the two line up.
    menuOptions.width = _options.width;
    menuOptions.itemFormatter = _options.itemFormatter;
    menuOptions.itemWidgetBuilder = _options.itemBuilder;
    // The choices are read at each opening; the callback is copied so a rebuilt row is not needed.
    auto data = _options.data;
    auto selected = _options.onSelected;
    // Without a data function the menu gets an empty list, because calling an empty std::function
    // throws.
    _menu = new SelectMenuPanel(
        new SelectBoxFace(_options.text, _options.width),
        [data]() -> QCoro::Task<SelectMenuData> { co_return data ? data() : SelectMenuData {}; },
        QPointF(0, menuGap),
        [selected](const QVariant &item) {
            if (selected)
                selected(item);
        },
        MenuPosition::bottomCenter, menuOptions, this);
    auto *layout = new QHBoxLayout(this);
    // Without margins the panel fills the box exactly, both having the same fixed size.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_menu);
}

SelectMenuData SelectBox::data() const
{
    // Asks the callback anew at each call and keeps no copy of the choices.
    return _options.data ? _options.data() : SelectMenuData {};
}

QString SelectBox::itemText(const QVariant &item) const
{
    // Without a formatter the variant's own string form is used, which is empty for a type that
    // does not convert to text.
    return _options.itemFormatter ? _options.itemFormatter(item) : item.toString();
}

void SelectBox::choose(const QVariant &item)
{
    // Runs the same callback as a choice in the menu; the item is passed on without checking that
    // it is among the choices.
    if (_options.onSelected)
        _options.onSelected(item);
}
