#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What an author would see as broken on one screen of the window, as it lies now: a text cut off or
// shortened with an ellipsis, a widget that sticks out of the one it lies in, and texts, buttons or
// scroll bars drawn over each other. Only what shows is looked at; the inside of a scrolled area is
// the scroll area's to show.
namespace layout_check {

struct Problem
{
    // Where it is: the screen's name, then the widgets from the screen down, each by its class and
    // object name ("QLabel#bookChapter").
    QString screen;
    QString where;
    // "cut" (the text is wider or taller than its box), "elided" (it ends in an ellipsis), "outside"
    // (the widget sticks out of its parent) or "covered" (drawn over by another).
    QString kind;
    // The text concerned, and the numbers that show the fault.
    QString text;
    QString detail;

    QString line() const;
};

// The problems of the screen under `root` (skipping the widgets whose object names are in `skip`,
// with all they hold).
QList<Problem> inspect(QWidget *root, const QString &screen, const QStringList &skip = {});

} // namespace layout_check
