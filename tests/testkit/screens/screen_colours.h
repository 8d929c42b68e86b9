#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// The colours a screen shows, read from the picture of the window as an author sees them: every text
// the platform draws (labels, buttons, fields, tabs, list rows) with the colour behind it and how well
// it stands out, and what each widget paints itself.
namespace screen_colours {

// A text on screen.
struct ShownText
{
    // The widgets from the screen down, each by its class and object name ("QLabel#bookName"), and the
    // row or tab within it.
    QString where;
    QString text;
    // Where it lies in the window's picture.
    QRect box;
    // The colour most of the box shows (what lies behind the text), and the text's contrast against it:
    // the strongest of its pixels, where a stroke is drawn whole.
    QColor background;
    double contrast = 1;

    QString line() const;
};

// The texts shown under `root` in `image`, the picture of `root`'s window (skipping the widgets whose
// object or class names are in `skip`, with all they hold). Only what lies in sight is read: a text scrolled
// away or cut off by its parents to nothing is left out.
QList<ShownText> shownTexts(QWidget *root, const QImage &image, const QStringList &skip = {});

// A widget whose own pixels (outside its shown children) differ between two pictures of the same
// screen: `share` of them differ.
struct Changed
{
    QString where;
    double share = 0;
    int pixels = 0;
};

// The widgets under `root` whose own paint differs between `first` and `second`, pictures of its
// window with the same layout.
QList<Changed> changedWidgets(
    QWidget *root, const QImage &first, const QImage &second, const QStringList &skip = {});

// The share of pixels that differ between two pictures of the same size (1 when the sizes differ).
double differingShare(const QImage &first, const QImage &second);

// The widget's place: its ancestors up to `root` and itself, by class and object name.
QString placeOf(const QWidget *widget, const QWidget *root);

} // namespace screen_colours
