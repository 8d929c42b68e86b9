#pragma once

#include <QtGlobal>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// A one-shot value that coroutines can wait for: the first complete() wins, later ones are ignored.
// Copies share the same value. Waiters are resumed inside complete(), in the order they began waiting.
template<typename T> class Completer
{
    struct State
    {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completer()
        : _state(std::make_shared<State>())
    { }

    bool isCompleted() const { return _state->value.has_value(); }

    // Completes with the value; answers false when the value was already set.
    bool complete(T value)
    {
        if (_state->value)
            return false;
        _state->value = std::move(value);
        auto waiters = std::move(_state->waiters);
        _state->waiters.clear();
        for (auto handle : waiters)
            handle.resume();
        return true;
    }

    const std::optional<T> &peek() const { return _state->value; }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const { return *state->value; }
    };

    Awaiter operator co_await() const { return Awaiter {_state}; }

private:
    std::shared_ptr<State> _state;
};
