#pragma once

#include "widget/input/app_focus_node.h"

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

// A filter applied to the text after every edit (digits only, a pattern …).
using InputFormatter = std::function<QString(const QString &)>;

namespace InputFormatters {
// Keeps the digits 0-9.
InputFormatter digitsOnly();
// Removes control characters (line breaks, tabs, escapes), which a single-line field cannot show.
QString withoutControls(const QString &text);
// After an edit of `field` that left `text`: the text without control characters, passed through the
// formatters; the field shows the result with the cursor kept in place. Answers the result.
QString applyToEdit(QLineEdit *field, const QString &text, const QList<InputFormatter> &formatters = {});
} // namespace InputFormatters

// The look the single-line inputs share: a box with a 1-pixel border in the dialog divider colour
// and corners of 4, holding one field. A click anywhere on the box puts the focus into the field.
// Every edit is cleaned of control characters, then passes the formatters, then goes to onChanged.
// Without a limit a field holds at most QLineEdit's 32767 characters.
class InputFrame : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString hint;
        bool enabled = true;
        std::optional<int> maxLength = std::nullopt;
        bool numbers = false;
        QList<InputFormatter> inputFormatters = {};
        std::function<void(const QString &)> onChanged = {};
        std::optional<QColor> backgroundColor = std::nullopt;
    };

    InputFrame(Options options, AppFocusNode *focusNode, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    AppFocusNode *focusNode() const { return _focusNode; }
    QString text() const { return _field->text(); }
    void setText(const QString &text) { _field->setText(text); }
    bool isInputEnabled() const { return _options.enabled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // The text style and hint colour of the field; set by each control.
    void styleField(const QFont &font, const QColor &text, const QColor &hint);
    // Whether a click on the box focuses the field (read-only boxes ignore it).
    virtual bool boxTakesClicks() const { return true; }

private:
    void edited(const QString &text);

    Options _options;
    AppFocusNode *_focusNode;
    QLineEdit *_field;
};
