#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

// Writes the failure of a task nobody waited for as one error line: "<where>:<message>".
void logDetachedFailure(const QString &where, std::exception_ptr failure);

// Lets a started task run on by itself; its result is dropped and its failure is logged under
// `where` ("Class.method"). The one way to fire and forget a coroutine.
template<typename T> void detachLogged(QCoro::Task<T> task, QString where)
{
    [](QCoro::Task<T> running, QString name) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logDetachedFailure(name, failure);
    }(std::move(task), std::move(where));
}
