#pragma once

#include "widget/button/stable_btn.h"

#include <optional>

// The race's action button: 40 high, 4 px corners, in the active or the inactive button colour.
// The enabled flag only changes the colour; the action runs either way, and without one the button
// cannot be pressed.
class SpellingMainBtn : public StableBtn
{
    Q_OBJECT

public:
    static constexpr int barHeight = 40;

    SpellingMainBtn(QString text, bool enabled, std::optional<int> width, std::function<void()> onPressed,
        QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    bool buttonEnabled() const { return _enabled; }
    void setButtonEnabled(bool enabled);
    QColor currentFill() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _enabled;
};
