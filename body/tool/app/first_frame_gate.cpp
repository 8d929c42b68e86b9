/*
 * Keeps one process-wide flag and a queue: while the flag is set, work is queued, and release()
 * lowers it and runs the queue on the caller's stack.
 */
#include "tool/app/first_frame_gate.h"

#include "util/global_slate.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace {

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

struct GateState
{
    bool held = false;
    std::vector<Waiting> waiting;
};

GateState &gateState()
{
    static GateState state;
    static const GlobalSlate::Member joined("FirstFrameGate", [] { state = GateState(); });
    return state;
}

} // namespace

void FirstFrameGate::hold()
{
    gateState().held = true;
}

void FirstFrameGate::release()
{
    GateState &state = gateState();
    state.held = false;
    // Work that runs may queue more: it now runs at once.
    for (Waiting &entry : std::exchange(state.waiting, {})) {
        // Tested just before each call, so work whose context was destroyed meanwhile, even by an
        // earlier entry, is dropped.
        if (entry.context)
            entry.work();
    }
}

bool FirstFrameGate::held()
{
    return gateState().held;
}

void FirstFrameGate::after(QObject *context, std::function<void()> work)
{
    GateState &state = gateState();
    if (!state.held) {
        work();
        return;
    }
    state.waiting.push_back({context, std::move(work)});
}
