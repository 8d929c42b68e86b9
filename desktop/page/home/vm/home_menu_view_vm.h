#pragma once

#include "page/base_view_model.h"

// The home menu column: the account box's logout.
class HomeMenuViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    // Signs out to stand-alone mode; a refusal (write room, running sync) is shown as a toast and
    // changes nothing.
    QCoro::Task<> logout();
};
