/*
 * Keeps one process-wide pointer to the current home page view model, set in initState() and
 * dropped in dispose() or the destructor. The first ready() also tells the lifecycle that start-up
 * is over; later ones do not.
 */
#include "page/base_home_page_vm.h"

#include "tool/app/app_lifecycle.h"
#include "util/global_slate.h"

namespace {

QPointer<BaseHomePageVm> &home()
{
    static QPointer<BaseHomePageVm> vm;
    static const GlobalSlate::Member joined("BaseHomePageVm.homeContext", [] { vm = nullptr; });
    return vm;
}

} // namespace

BaseHomePageVm::~BaseHomePageVm()
{
    // A newer home page may already have claimed the pointer; clearing only its own entry leaves
    // that one in place.
    if (home() == this)
        home() = nullptr;
}

void BaseHomePageVm::initState()
{
    BaseViewModel::initState();
    home() = this;
}

void BaseHomePageVm::ready()
{
    BaseViewModel::ready();
    if (_startupFinished)
        return;
    _startupFinished = true;
    if (auto *lifecycle = appLifecycle())
        lifecycle->onStartupFinish();
}

void BaseHomePageVm::dispose()
{
    if (home() == this)
        home() = nullptr;
    BaseViewModel::dispose();
}

BaseHomePageVm *BaseHomePageVm::homeContext()
{
    return home();
}
