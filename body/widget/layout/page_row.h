#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;

// The rows the pages lay their controls out in.
namespace PageRow {

// A row: its widgets from left to right, no margins, `spacing` pixels between them, `height` pixels
// high when given (as high as its content otherwise). `layout` is set to the row's layout.
QWidget *make(QHBoxLayout *&layout, int spacing = 0, int height = 0);
// A row of a form or a settings page: `label` (a themed text of 13 px, `labelWidth` wide) at the left,
// then `value` (may be null), then `trailing` (may be null) at the right; at least `height` high.
QWidget *labelled(
    const QString &label, QWidget *value, QWidget *trailing, int labelWidth = 96, int height = 56);

} // namespace PageRow
