#pragma once

#include "desktop/page/home/vm/home_page_vm.h"
#include "widget/page/base_state.h"

class HomeBodyView;
class HomeMenuView;

// The route "/home": the menu column at the left and the pager of the home tabs at the right,
// under the window caption. Its first ready ends start-up.
class HomePage : public StateOf<HomePageVm>
{
    Q_OBJECT

public:
    static inline const QString signInRoute = QStringLiteral("/login");

    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    HomeMenuView *menuView() const { return _menu; }
    HomeBodyView *bodyView() const { return _body; }

protected:
    BaseViewModel *createVM() override { return new HomePageVm; }
    void initState() override;
    void ready() override;

private:
    void openSignIn();

    HomeMenuView *_menu = nullptr;
    HomeBodyView *_body = nullptr;
    bool _patternLockDone = false;
};
