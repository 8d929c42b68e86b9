#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
struct TextStyle;

// A label drawn in the text style (its font and colour).
QLabel *styledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent = nullptr);

// One settings row: a label column (60 high, or 80 with a hint) and the control beside it.
class AppSetupContainer : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::optional<QString> hint = std::nullopt;
        bool centerName = false;
        bool narrow = false;
        bool centerRow = false;
    };

    AppSetupContainer(QString name, QWidget *child, Options options, QWidget *parent = nullptr);
    QWidget *labelColumn() const { return _label; }

private:
    QWidget *_label;
};

// A settings block: the name 161 wide on the left, the controls taking the rest.
class AppSetupLayout : public QWidget
{
    Q_OBJECT

public:
    AppSetupLayout(QString name, QWidget *child, QWidget *parent = nullptr);
};

// A check box or radio moved 5 to the right so it lines up with the labels above it.
QWidget *alignRadioOrCheckbox(QWidget *child);

// An icon and a text side by side.
QWidget *textAround(QWidget *leading, QWidget *text, int gap);
