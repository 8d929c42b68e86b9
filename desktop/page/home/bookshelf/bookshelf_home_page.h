#pragma once

#include "desktop/page/home/bookshelf/vm/bookshelf_home_page_vm.h"
#include "menu_panel/menu_data.h"
#include "widget/page/base_state.h"

#include <QPointer>

class AppMenuPanel;
class BookshelfDisplayView;
class BookshelfRouteViewVm;
class ConfirmDialog;
class QLabel;
class QStackedWidget;
class StableBtn;
class ViewBookTrash;

// The start page of the bookshelf tab: the title tabs "书架" and "回收站", the upload warning, the
// more-actions menu (or "清空" on the trash tab) and the shelf in its display mode.
class BookshelfHomePage : public StateOf<BookshelfHomePageVm>
{
    Q_OBJECT

public:
    explicit BookshelfHomePage(QWidget *parent = nullptr);
    ~BookshelfHomePage() override;

    int selectedTab() const { return _tab; }
    // Shows the shelf (0) or the trash (1).
    void selectTab(int tab);
    BookshelfDisplayView *displayView() const { return _display; }
    // The trash view while the trash tab shows.
    ViewBookTrash *trashView() const { return _trash; }
    QLabel *uploadWarning() const { return _upload; }
    StableBtn *moreButton() const { return _more; }
    StableBtn *clearButton() const { return _clear; }
    QLabel *titleTab(int tab) const { return tab == 0 ? _shelfTitle : _trashTitle; }
    // The shelf tab shows, at its top.
    bool showsOpening() const;

    // The entries of the more-actions menu.
    MenuData getMoreOptions();

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    void showDisplay(BookDisplay display);
    // After a login or logout: the body shows the current account.
    void showAccount();
    QCoro::Task<> importBooks();
    // "发现单机数据": the author moves the kept guest books into the account, or keeps them apart.
    QCoro::Task<> askGuestDataMove();

    BookshelfRouteViewVm *_route = nullptr;
    int _tab = 0;
    QLabel *_shelfTitle = nullptr;
    QLabel *_trashTitle = nullptr;
    QLabel *_upload = nullptr;
    StableBtn *_more = nullptr;
    StableBtn *_clear = nullptr;
    AppMenuPanel *_moreMenu = nullptr;
    QStackedWidget *_body = nullptr;
    BookshelfDisplayView *_display = nullptr;
    ViewBookTrash *_trash = nullptr;
    QPointer<ConfirmDialog> _guestPrompt;
};
