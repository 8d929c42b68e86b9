#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class OutlineBtn;
class QLabel;
class QVBoxLayout;
class QWidget;

// The pieces the user centre's pages are made of.
namespace UserPageParts {

// A text of `size` pixels, shown as it is (never as markup); the theme's text colour unless another
// is given. The colour is asked again at every switch of the theme.
QLabel *text(const QString &content, qreal size, std::function<QColor()> color = {}, bool bold = false);
// The framed button of a row (80 x 28 unless a width is given).
OutlineBtn *rowButton(const QString &caption, std::function<void()> action, int width = 80);
// A thin horizontal line.
QWidget *divider();
// A row of a settings page: the label at the left, then `value` (may be null), then `trailing` (may be
// null) at the right; 56 high.
QWidget *settingRow(const QString &label, QWidget *value, QWidget *trailing);
// The page's column under a title bar with the title.
QVBoxLayout *titledColumn(QWidget *page, const QString &title);

} // namespace UserPageParts
