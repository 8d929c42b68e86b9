#pragma once

#include "widget/display/themed_text.h"

#include <QColor>
#include <QWidget>

#include <functional>

class FrameClock;

// A button that ignores further presses for 500 ms after an accepted one (time-based: it does not
// wait for an asynchronous action). Without an action it is disabled: no hover, no press. Tab
// reaches it (a click does not take the keyboard from a field), a focus frame shows it while the
// keyboard moves the focus, and Space or Enter presses it.
class StableBtn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int guardMs = 500;

    explicit StableBtn(QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return static_cast<bool>(_onPressed); }
    bool isReady() const { return _ready; }
    void setClock(FrameClock *clock) { _clock = clock; }
    void setFeedbackRadius(qreal radius) { _radius = radius; }
    void setFillColor(QColor color)
    {
        _fill = color;
        update();
    }
    // Plain tappable boxes (toggles, rows) react to every press.
    void setGuarded(bool guarded) { _guarded = guarded; }

    // The press as a click delivers it.
    void press();
    // A button that says how much room it needs (its text) needs all of it.
    QSize minimumSizeHint() const override;

    // Whether the focus frame shows: the button has the focus and the keyboard moved it there.
    bool showsFocus() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The focus frame, for buttons that paint themselves whole.
    void paintFocusFrame(QPainter &painter) const;
    // The button's own look, drawn over the fill and under the hover overlay.
    virtual void paintContent(QPainter &painter) { }
    virtual QPainterPath shape() const;

    bool hovered() const { return _hovered; }
    QColor fillColor() const { return _fill; }

private:
    std::function<void()> _onPressed;
    FrameClock *_clock;
    bool _ready = true;
    bool _guarded = true;
    bool _hovered = false;
    bool _down = false;
    qreal _radius = 5;
    QColor _fill;
};

// Outlined text button (dialog cancel).
class OutlineBtn : public StableBtn
{
    Q_OBJECT

public:
    OutlineBtn(QString text, bool enabled, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setButtonEnabled(bool enabled);
    bool buttonEnabled() const { return _enabled; }
    void setFontSize(qreal size) { _fontSize = size; }
    // Over a picture the border is drawn fainter.
    void setBorderOpacity(qreal opacity)
    {
        _borderOpacity = opacity;
        update();
    }
    QString text() const { return _text; }
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _enabled;
    std::function<void()> _action;
    qreal _fontSize = 13;
    qreal _borderOpacity = 1;
};

// Filled text button (dialog confirm).
class ModalBtn : public StableBtn
{
    Q_OBJECT

public:
    ModalBtn(QString text, bool enabled, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setButtonEnabled(bool enabled);
    bool buttonEnabled() const { return _enabled; }
    // The fill while enabled, asked at each paint (a colour of the theme follows a switch); none: the
    // theme's button colour.
    void setActiveColor(ThemeColour color)
    {
        _activeColor = std::move(color);
        update();
    }
    QColor currentFill() const;
    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _enabled;
    std::function<void()> _action;
    ThemeColour _activeColor;
};

// The close cross of dialogs (36 x 36); without an action it asks the root navigator to go back.
class CloseBtn : public StableBtn
{
    Q_OBJECT

public:
    explicit CloseBtn(std::function<void()> onPressed = {}, QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter) override;
    QPainterPath shape() const override;
};

// A check box with a text; a click reports the opposite of the current value.
class AppCheckboxText : public StableBtn
{
    Q_OBJECT

public:
    AppCheckboxText(QString text, bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool value() const { return _value; }
    void setValue(bool value);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _value;
};
