#pragma once

#include "page/base_view_model.h"

#include <QPointer>

// The base view model of the home page: its first ready ends start-up, and while the home page lives
// it is the program's way to the home page (switching tabs, dialogs that open over it).
class BaseHomePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;
    ~BaseHomePageVm() override;

    void initState() override;
    void ready() override;
    void dispose() override;

    // Makes the tab current (0 the bookshelf, 2 the word race).
    virtual void switchTab(int index) { }

    // The live home page's view model, or none.
    static BaseHomePageVm *homeContext();

private:
    bool _startupFinished = false;
};
