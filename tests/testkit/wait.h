#pragma once

#include <QCoroTask>

#include <utility>

// Runs a coroutine to its end on the test's event loop and returns its value (or rethrows).
template<typename T> decltype(auto) waitFor(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
