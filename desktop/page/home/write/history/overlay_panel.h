#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QFrame;
class QTextBrowser;
class QTextDocument;
class QVBoxLayout;
class QWidget;

// The frame the history and trash pages share over the writing page: a panel of a fixed size on the
// dialog background, centred in the page; on its left a column under a heading, on its right an area
// on the dialog background at some opacity, with the close button in its top-right corner.
class OverlayPanel
{
public:
    OverlayPanel(QWidget *page, QSize size, int leftWidth, const QString &heading, double rightOpacity,
        std::function<void()> onClose);

    // The heading row (the heading first), the column below it and the right area's column.
    QHBoxLayout *headingRow() const { return _headingRow; }
    QVBoxLayout *leftColumn() const { return _leftColumn; }
    QVBoxLayout *rightColumn() const { return _rightColumn; }
    QWidget *left() const { return _left; }
    QWidget *right() const { return _right; }

    // A title of 16 pixels, a one-pixel divider, and a frameless text view on the area's background.
    static QLabel *title(QWidget *parent);
    static QFrame *divider(QWidget *parent);
    static QTextBrowser *textView(const QString &name, QWidget *parent);
    // Every paragraph of the document at the line height (percent of the font's).
    static void setLineHeight(QTextDocument *document, int percent);
    // The backdrop the panel stands on: black at 20 % over the page below.
    static void paintBackdrop(QWidget *page);

private:
    QWidget *_left;
    QWidget *_right;
    QHBoxLayout *_headingRow;
    QVBoxLayout *_leftColumn;
    QVBoxLayout *_rightColumn;
};
