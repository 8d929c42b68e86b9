/*
 * Delays, shares and prolongs the busy indicator. A request waits on a show timer, then joins a
 * shared list, and may wait on a hide timer before it leaves. The first to join shows the
 * indicator and the last to leave dismisses it, so overlapping requests see one indicator.
 */
#include "page/waiting_dialog_humanize.h"

#include "util/global_slate.h"

namespace {

struct Shared
{
    // These shared pointers keep a registered request alive even when its screen has let go of it.
    QList<std::shared_ptr<WaitingDialogHumanize>> pending;
    std::optional<QString> message;
    LoadingIndicator *indicator = nullptr;
};

Shared &shared()
{
    static Shared state;
    static const GlobalSlate::Member joined("WaitingDialogHumanize", [] { state = Shared(); });
    return state;
}

} // namespace

std::shared_ptr<WaitingDialogHumanize> WaitingDialogHumanize::create(FrameClock *clock)
{
    return std::shared_ptr<WaitingDialogHumanize>(new WaitingDialogHumanize(clock));
}

WaitingDialogHumanize::WaitingDialogHumanize(FrameClock *clock)
    : _clock(clock)
{ }

Completer<bool> WaitingDialogHumanize::showDialog()
{
    // _completion is never emptied, so one object serves one wait: a call after hiding answers the
    // same, finished completion.
    if (_completion)
        return *_completion;
    _completion = Completer<bool>();
    _shownAt = -1;
    _hideRequested = false;
    if (_hideTimer) {
        _clock->cancel(_hideTimer);
        _hideTimer = 0;
    }
    if (!_showTimer) {
        // Weak, so a running show timer does not keep alive a request that its screen has dropped.
        std::weak_ptr<WaitingDialogHumanize> weak = shared_from_this();
        _showTimer = _clock->schedule(showDelayMs, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->_showTimer = 0;
            if (self->_hideRequested)
                return;
            self->_shownAt = self->_clock->nowMs();
            self->registerRequest();
        });
    }
    return *_completion;
}

void WaitingDialogHumanize::hideDialog()
{
    if (!_completion)
        return;
    _hideRequested = true;
    if (_showTimer) {
        _clock->cancel(_showTimer);
        _showTimer = 0;
    }
    // -1 means not shown. Shown at 1000 and hidden at 1200 gives 200, so the hide timer runs for
    // the remaining 300 ms; hidden at 1600 it gives 600 and the request leaves at once.
    const qint64 visibleFor = _shownAt < 0 ? -1 : _clock->nowMs() - _shownAt;
    if (_shownAt < 0 || visibleFor >= minimumShownMs) {
        if (isRegistered())
            unregisterRequest();
        else
            _completion->complete(true);
        return;
    }
    // A second hide during the minimum time keeps the first deadline.
    if (_hideTimer)
        return;
    // Keep a reference: the screen may forget this request while the minimum time runs.
    auto self = shared_from_this();
    _hideTimer = _clock->schedule(static_cast<int>(minimumShownMs - visibleFor), [self] {
        self->_hideTimer = 0;
        self->_shownAt = -1;
        // The indicator may have been closed meanwhile, which emptied the list and completed this
        // request with false.
        if (self->isRegistered())
            self->unregisterRequest();
    });
}

bool WaitingDialogHumanize::isRegistered() const
{
    for (const auto &request : shared().pending) {
        if (request.get() == this)
            return true;
    }
    return false;
}

void WaitingDialogHumanize::registerRequest()
{
    auto &state = shared();
    if (state.pending.isEmpty()) {
        // Listed before the indicator is called, so code reached from showLoading() already finds
        // this request pending.
        state.pending = {shared_from_this()};
        if (state.indicator)
            state.indicator->showLoading();
    } else {
        state.pending.append(shared_from_this());
    }
}

void WaitingDialogHumanize::unregisterRequest()
{
    auto &state = shared();
    auto self = shared_from_this();
    state.pending.removeOne(self);
    _completion->complete(true);
    // Read after completing, so a request that has registered by then keeps the indicator up.
    if (state.pending.isEmpty() && state.indicator)
        state.indicator->dismissLoading();
}

void WaitingDialogHumanize::update(std::optional<QString> message)
{
    // One message for all requests: the last writer wins, and it stays after the indicator is
    // dismissed.
    shared().message = std::move(message);
    if (shared().indicator)
        shared().indicator->redraw();
}

std::optional<QString> WaitingDialogHumanize::currentMessage()
{
    return shared().message;
}

void WaitingDialogHumanize::setIndicator(LoadingIndicator *indicator)
{
    shared().indicator = indicator;
}

void WaitingDialogHumanize::onIndicatorClosed()
{
    // Moved out first, so that completing a request may register new ones without changing the
    // list being walked.
    auto pending = std::move(shared().pending);
    shared().pending.clear();
    for (const auto &request : pending)
        request->_completion->complete(false);
}

qsizetype WaitingDialogHumanize::pendingCount()
{
    return shared().pending.size();
}
