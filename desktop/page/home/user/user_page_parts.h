#pragma once

#include <QString>

#include <functional>

class OutlineBtn;
class QVBoxLayout;
class QWidget;

// The user centre's own pieces; its texts, rows and lines are the kit's (ThemedText, PageRow).
namespace UserPageParts {

// The framed button of a row (80 x 28 unless a width is given).
OutlineBtn *rowButton(const QString &caption, std::function<void()> action, int width = 80);
// The page's column under a title bar with the title.
QVBoxLayout *titledColumn(QWidget *page, const QString &title);

} // namespace UserPageParts
