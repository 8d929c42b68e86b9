#pragma once

#include "page/base_home_page_vm.h"
#include "widget/page/base_state.h"

class QLabel;

// The home route until the home page with its bookshelf is built: the window caption over an empty
// page in the theme's colours. Its view model ends start-up like the real home page's.
class HomePlaceholderPage : public StateOf<BaseHomePageVm>
{
    Q_OBJECT

public:
    explicit HomePlaceholderPage(QWidget *parent = nullptr);

protected:
    BaseViewModel *createVM() override { return new BaseHomePageVm; }
    void applyTheme() override;

private:
    QLabel *_title;
};
