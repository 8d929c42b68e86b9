#pragma once

#include "tool/theme/text_style.h"
#include "widget/button/stable_btn.h"

#include <QString>

#include <functional>
#include <optional>

// A radio icon with a text; without onChanged it does not react.
class AppRadioText : public StableBtn
{
    Q_OBJECT

public:
    AppRadioText(QString text, bool selected, std::function<void(bool)> onChanged = {}, int height = 30,
        int iconSize = 16, int gap = 8, QWidget *parent = nullptr);
    bool selected() const { return _selected; }
    void setSelected(bool selected)
    {
        _selected = selected;
        update();
    }
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _selected;
    int _iconSize;
    int _gap;
};

// A settings row with a text and a radio at its right end.
class TextRadio : public StableBtn
{
    Q_OBJECT

public:
    TextRadio(QString text, bool selected, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _selected;
};

// A settings row with a text, an optional second text and a switch; a click anywhere reports the
// opposite value.
class TextSwitch : public StableBtn
{
    Q_OBJECT

public:
    TextSwitch(QString text, bool value, std::function<void(bool)> onChanged, int height = 48,
        std::optional<QString> subText = std::nullopt, QWidget *parent = nullptr);
    bool value() const { return _value; }
    void setValue(bool value);

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    std::optional<QString> _subText;
    bool _value;
};

// A settings row that leads on: label, value and a chevron.
class TextMore : public StableBtn
{
    Q_OBJECT

public:
    TextMore(QString label, QString value, std::function<void()> onTap, int height = 60,
        bool highlighted = false, bool hideArrow = false, QWidget *parent = nullptr);

    QString label() const { return _label; }
    QString value() const { return _value; }
    void setValue(QString value)
    {
        _value = std::move(value);
        update();
    }

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _label;
    QString _value;
    bool _highlighted;
    bool _hideArrow;
};

// A selectable 64 x 32 chip.
class SelectBtn : public StableBtn
{
    Q_OBJECT

public:
    SelectBtn(QString text, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _selected;
};
