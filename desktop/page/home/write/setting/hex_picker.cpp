/*
 * A line edit that shows a colour as hex digits and reads one back on Enter. submit only reports
 * the result and leaves _color and the text alone, so the owner calls setColor to show what it
 * accepted.
 */
#include "hex_picker.h"

HexPicker::HexPicker(std::function<void(QColor)> onChanged, QWidget *parent)
    : QLineEdit(parent)
    , _onChanged(std::move(onChanged))
{
    setFixedSize(76, 40);
    connect(this, &QLineEdit::returnPressed, this, &HexPicker::submit);
}

void HexPicker::setColor(const QColor &color)
{
    _color = color;
    const QString digits = digitsOf(color);
    if (text() != digits)
        setText(digits);
    setCursorPosition(int(digits.size()));
}

std::optional<QColor> HexPicker::colorOf(const QString &text)
{
    if (text.size() < 6)
        return std::nullopt;
    // Drops a leading "#" or alpha: "#FF8800" and "80FF8800" both give "FF8800".
    const QString digits = text.right(6);
    for (QChar c : digits) {
        // Checked one by one, since toUInt would also take a prefix, as in "0x12AB".
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    }
    bool ok = false;
    const uint number = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(0xFF000000u | (number & 0xFFFFFFu));
}

QString HexPicker::digitsOf(const QColor &color)
{
    // Padded with zeros to six places, so pure blue reads "0000FF".
    return QStringLiteral("%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

void HexPicker::submit()
{
    const QColor color = colorOf(text()).value_or(_color);
    if (_onChanged)
        _onChanged(color);
}
