#pragma once

#include <QString>

class EyeButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The pieces every page of the sign-in window is made of.
namespace LoginPageParts {

// The width of the window's card and the margins of its pages.
inline constexpr int cardWidth = 372;
inline constexpr int cardHeight = 574;
inline constexpr int sideMargin = 36;

// The column of a page: the close button's row at the top (its button at the right, added by the
// page), then the content with the side margins.
QVBoxLayout *pageColumn(QWidget *page);
// The large title in the primary colour, the second line and the hint line under it; answers the
// hint line.
QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint);
// A row of the form (46 high), holding its widgets from left to right.
QWidget *formRow(QBoxLayout *&row);
// A password field: hidden unless shown, at most 20 characters.
void setSecret(QLineEdit *field, bool visible);
QLabel *textLabel(const QString &text, qreal size, bool muted);

} // namespace LoginPageParts
