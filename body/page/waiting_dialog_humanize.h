#pragma once

#include "page/frame_clock.h"
#include "tool/app/completer.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The shared busy indicator of the window (the overlay provides it).
class LoadingIndicator
{
public:
    virtual ~LoadingIndicator() = default;
    virtual void showLoading() = 0;
    virtual void dismissLoading() = 0;
    // The current message changed.
    virtual void redraw() = 0;
};

// One request for the waiting indicator: it appears only when the request lasts longer than 300 ms
// and, once shown, stays at least 500 ms. Requests of several screens share one indicator.
class WaitingDialogHumanize : public std::enable_shared_from_this<WaitingDialogHumanize>
{
public:
    static constexpr int showDelayMs = 300;
    static constexpr int minimumShownMs = 500;

    static std::shared_ptr<WaitingDialogHumanize> create(FrameClock *clock = FrameClock::system());

    // Completes with true when hidden normally (or never shown), false when the indicator was closed
    // by other means. A second call answers the same completion.
    Completer<bool> showDialog();
    void hideDialog();

    bool isShown() const { return _shownAt >= 0; }
    bool isRegistered() const;

    // The message under the ring.
    static void update(std::optional<QString> message);
    static std::optional<QString> currentMessage();
    static void setIndicator(LoadingIndicator *indicator);
    // The indicator reports that it was closed by something other than the frame.
    static void onIndicatorClosed();
    static qsizetype pendingCount();

private:
    explicit WaitingDialogHumanize(FrameClock *clock);
    void registerRequest();
    void unregisterRequest();

    FrameClock *_clock;
    std::optional<Completer<bool>> _completion;
    qint64 _shownAt = -1;
    bool _hideRequested = false;
    int _showTimer = 0;
    int _hideTimer = 0;
};
