/*
 * Provides a line edit inside a painted rounded box, with text filtering that derived inputs
 * share. A user's edit runs through edited into applyToEdit, which strips control characters,
 * applies the formatters in list order and writes a changed result back; onChanged then gets the
 * filtered text. Text set by code skips this path. Derived classes call styleField themselves,
 * since the constructor sets no font or text colours.
 */
#include "widget/input/input_frame.h"

#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace InputFormatters {

InputFormatter digitsOnly()
{
    return [](const QString &text) {
        QString digits;
        for (QChar c : text) {
            // ASCII digits only; QChar::isDigit would also accept digits of other scripts.
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        return digits;
    };
}

QString withoutControls(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            continue;
        clean += c;
    }
    return clean;
}

QString applyToEdit(QLineEdit *field, const QString &text, const QList<InputFormatter> &formatters)
{
    QString value = withoutControls(text);
    for (const auto &formatter : formatters)
        value = formatter(value);
    if (value != text) {
        // Shifts the cursor left by the number of characters removed, as if they all stood before
        // it: typing a between 1 and 2 gives 1a2 with the cursor at 2, the value 12 and a new
        // cursor of 1. It is worked out before setText, which moves the cursor to the end.
        const int cursor = qMin(int(value.size()), field->cursorPosition() - int(text.size() - value.size()));
        // setText emits no textEdited, so edited is not entered again.
        field->setText(value);
        field->setCursorPosition(qMax(0, cursor));
    }
    return value;
}

} // namespace InputFormatters

InputFrame::InputFrame(Options options, AppFocusNode *focusNode, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
    , _focusNode(focusNode ? focusNode : new AppFocusNode(this))
{
    setMinimumHeight(40);
    setAttribute(Qt::WA_Hover);
    _field = new QLineEdit(this);
    _field->setFrame(false);
    _field->setPlaceholderText(_options.hint);
    _field->setAttribute(Qt::WA_MacShowFocusRect, false);
    _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // A negative limit becomes 0, which lets nothing in.
    if (_options.maxLength)
        _field->setMaxLength(qMax(0, *_options.maxLength));
    if (_options.numbers)
        _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _field->setEnabled(_options.enabled);
    _focusNode->attach(_field);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(_field);
    connect(_field, &QLineEdit::textEdited, this, &InputFrame::edited);
}

void InputFrame::edited(const QString &text)
{
    const QString value = InputFormatters::applyToEdit(_field, text, _options.inputFormatters);
    if (_options.onChanged)
        _options.onChanged(value);
}

void InputFrame::styleField(const QFont &font, const QColor &text, const QColor &hint)
{
    _field->setFont(font);
    QPalette palette = _field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, hint);
    _field->setPalette(palette);
}

void InputFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel in, so that the 1-wide outline, centred on the path, falls wholly inside the
    // widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (_options.backgroundColor)
        painter.fillPath(box, *_options.backgroundColor);
    painter.setPen(QPen(themes::colorDialogDivider(), 1));
    painter.drawPath(box);
}

void InputFrame::mousePressEvent(QMouseEvent *event)
{
    // The line edit handles clicks on itself; those on the margins around it arrive here.
    if (boxTakesClicks() && event->button() == Qt::LeftButton) {
        _focusNode->requestFocus();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
