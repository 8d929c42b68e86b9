#pragma once

#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "entity/dto/login_dto.h"

#include <QCoroTask>
#include <QRect>
#include <QString>

class BookshelfDisplayView;
class RoadDriver;
class WritePage;

// Steps the roads share: the account, the bookshelf and the writing page.
namespace road_steps {

// The service's answer to a sign-in, taken over as the sign-in page does; then a book of the
// account's own on the shelf.
QCoro::Task<> signInWithABook(LoginDto login, QString bookName);

// The shelf's display, or the group page's when a group is open.
BookshelfDisplayView *shelf();
// The first row of this kind on the shelf, or -1.
int row(BookshelfItemModel::Kind kind);
QRect tileRect(int row);
WritePage *writePage();
// Clicks the first book on the shelf and waits for its writing page.
QCoro::Task<> openTheBook(RoadDriver &road);
// The writing page's back button, and the home frame again.
QCoro::Task<> leaveTheBook(RoadDriver &road);
// A new chapter from the contents tree, with the keyboard in its text.
QCoro::Task<> startAChapter(RoadDriver &road);
// At least this many Chinese characters, as the input method commits them at an author's pace.
QCoro::Task<> writeChinese(RoadDriver &road, int characters);
// Switches the theme as the author does, in "设置" → "个性化设置" (the page shot as `shot` and the theme's
// id), and comes back to the shelf.
QCoro::Task<> chooseTheme(RoadDriver &road, bool night, QString shot);

} // namespace road_steps
