#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// Every page and dialog of the program as the guest sees it, each opened on its own in a window of the
// program's first size (1036 x 729) that holds the home frame, and closed again: what a check that reads
// every screen walks.
namespace screen_catalogue {

// The window the screens open in and the library they show: one book with one chapter.
struct Stage
{
    QWidget *window = nullptr;
    std::int64_t bookId = 0;
    std::int64_t chapterId = 0;
};

struct Screen
{
    QString name;
    // Where it opens: over the home frame, or over the writing page of the book (open before it).
    enum class Place { home, writing } place = Place::home;
    // Opens the screen and answers what shows it (a dialog, a page, or the window); none when it did
    // not open.
    std::function<QWidget *(const Stage &)> open;
    // Closes what `open` answered; nothing to do for a tab of the home frame or the writing page.
    std::function<void(const Stage &, QWidget *)> close;
};

QList<Screen> guestScreens();

// The writing page of the stage's chapter, opened over the home frame, and left again.
QWidget *openWritingPage(const Stage &stage);
void leaveWritingPage(const Stage &stage);

} // namespace screen_catalogue
