#pragma once

#include <QThread>

#include <exception>
#include <functional>
#include <memory>

namespace testkit {

// Runs `fn` on a thread of its own (as the worker would) and waits for it; its failure is rethrown here.
inline void onNewThread(const std::function<void()> &fn)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->start();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace testkit
