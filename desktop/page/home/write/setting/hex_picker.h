#pragma once

#include <QColor>
#include <QLineEdit>

#include <functional>
#include <optional>

// The hex field of the custom-colour dialog (76 x 40): the colour as six upper-case digits RRGGBB.
// On submit it reports the colour it reads (opaque), or the current one when the text is no colour.
class HexPicker : public QLineEdit
{
    Q_OBJECT

public:
    explicit HexPicker(std::function<void(QColor)> onChanged, QWidget *parent = nullptr);

    // Shows the colour; the text is replaced and the caret goes to its end.
    void setColor(const QColor &color);
    QColor color() const { return _color; }

    // The colour a submitted text gives: fewer than six characters give none; six are read as they
    // are, more by their last six; none when they are not hexadecimal digits.
    static std::optional<QColor> colorOf(const QString &text);
    static QString digitsOf(const QColor &color);

private:
    void submit();

    std::function<void(QColor)> _onChanged;
    QColor _color;
};
