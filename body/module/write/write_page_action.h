#pragma once

#include "module/write/panel_name.h"

#include <QCoroTask>

// The writing page as the writing tools reach it: its panels and its rebuild.
class WritePageAction
{
public:
    virtual ~WritePageAction() = default;

    virtual void showPanel(PanelName name) = 0;
    // Completes once the panel is gone (hiding the find bar waits for the editor to give up the keyboard).
    virtual QCoro::Task<void> hidePanel(PanelName name) = 0;
    // Builds the page anew.
    virtual void updatePanel() = 0;
};
