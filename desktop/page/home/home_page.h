#pragma once

#include "desktop/page/home/vm/home_page_vm.h"
#include "widget/page/base_state.h"

class HomeBodyView;
class HomeMenuView;
class PageSight;

// The route "/home": the menu column at the left and the pager of the home tabs at the right,
// under the window caption. Its first ready ends start-up. What it shows is told through its sight: the
// shelf, the account box and the menu raise it, as do its size and the theme.
class HomePage : public StateOf<HomePageVm>
{
    Q_OBJECT

public:
    static inline const QString signInRoute = QStringLiteral("/login");

    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    HomeMenuView *menuView() const { return _menu; }
    HomeBodyView *bodyView() const { return _body; }
    PageSight *sight() const { return _sight; }
    // It shows what it shows when it opens: the shelf at its top, no page of the bookshelf over it.
    bool showsOpening() const;

protected:
    BaseViewModel *createVM() override { return new HomePageVm; }
    void initState() override;
    void ready() override;

private:
    void openSignIn();

    HomeMenuView *_menu = nullptr;
    HomeBodyView *_body = nullptr;
    PageSight *_sight;
    bool _patternLockDone = false;
};
