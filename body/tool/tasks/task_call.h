#pragma once

#include "tool/tasks/task_codec.h"

#include <QCoroTask>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// One function that one thread calls on a service of the other (a worker's executor, or a UI
// handler), declared once for both sides as the service's call with its name and signature:
//
//   using CountDocument = Call<"countDocument", std::int64_t(int type, bool withTrash)>;
//
// `service` and `name` are the task's service and function, `Args` the positional parameters in
// order, `Result` the answer (`void`: null). The caller's arguments and the service's handler are
// both checked against them when they are compiled; the message between the threads stays a
// positional list of encoded values.
template<std::size_t N> struct CallName
{
    constexpr CallName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// A name made of parts ("add" + "Chapter" + "List"), for calls declared once per kind of value.
template<CallName... Parts> constexpr auto joinedCallName()
{
    constexpr std::size_t size = ((sizeof(Parts.value) - 1) + ...) + 1;
    char text[size] {};
    std::size_t at = 0;
    ((std::copy_n(Parts.value, sizeof(Parts.value) - 1, text + at), at += sizeof(Parts.value) - 1), ...);
    return CallName<size>(text);
}

template<CallName Service, CallName Name, typename Signature> struct DeclaredCall;

template<CallName Service, CallName Name, typename R, typename... A>
struct DeclaredCall<Service, Name, R(A...)>
{
    static constexpr const char *service = Service.value;
    static constexpr const char *name = Name.value;
    using Args = std::tuple<A...>;
    using Result = R;
};

// The calls of one service, for code that goes through all of them (a check that each has a
// handler).
template<typename... C> struct CallList
{
};

// The calls of several lists in one.
template<typename... Lists> struct JoinedCallLists;
template<typename... C> struct JoinedCallLists<CallList<C...>>
{
    using Type = CallList<C...>;
};
template<typename... C, typename... D, typename... Rest>
struct JoinedCallLists<CallList<C...>, CallList<D...>, Rest...>
{
    using Type = typename JoinedCallLists<CallList<C..., D...>, Rest...>::Type;
};
template<typename... Lists> using JoinedCalls = typename JoinedCallLists<Lists...>::Type;

template<typename C>
constexpr bool hasCallService = std::is_convertible_v<decltype(C::service), const char *>;
template<typename C> constexpr bool hasCallName = std::is_convertible_v<decltype(C::name), const char *>;
template<typename C>
constexpr bool hasCallTypes = std::is_void_v<std::void_t<typename C::Args, typename C::Result>>;
template<typename C>
concept TaskCall = hasCallService<C> && hasCallName<C> && hasCallTypes<C>;

namespace task_call {

template<typename C> QString serviceOf()
{
    return QString::fromLatin1(C::service);
}

template<typename C> QString functionOf()
{
    return QString::fromLatin1(C::name);
}

// The arguments are moved into the message where their codec can take them (a value as it is).
template<TaskCall C> TaskValue encodeArgs(typename C::Args args)
{
    TaskValue list = TaskValue::array();
    list.get_ref<TaskValue::array_t &>().reserve(std::tuple_size_v<typename C::Args>);
    std::apply(
        [&list](auto &...arg) {
            (list.push_back(TaskCodec<std::decay_t<decltype(arg)>>::encode(std::move(arg))), ...);
        },
        args);
    return list;
}

template<typename... C> QStringList functionsOf(CallList<C...>)
{
    return QStringList {functionOf<C>()...};
}

template<TaskCall C, std::size_t... I>
typename C::Args readArgsAt(const TaskParams &params, std::index_sequence<I...>)
{
    using Args = typename C::Args;
    // A braced list reads the parameters in order, so the first wrong one is the one reported.
    return Args {task_codec::read<std::tuple_element_t<I, Args>>(params, qsizetype(I))...};
}

template<TaskCall C> typename C::Args readArgs(const TaskParams &params)
{
    return readArgsAt<C>(params, std::make_index_sequence<std::tuple_size_v<typename C::Args>> {});
}

// An answer passed as a temporary is taken where its codec can take it (a value as it is).
template<typename R, typename V> R decodeResult(V &&answer)
{
    if constexpr (std::is_void_v<R>)
        (void)answer;
    else
        return TaskCodec<R>::decode(std::forward<V>(answer));
}

template<typename T> struct IsTask : std::false_type
{
};
template<typename T> struct IsTask<QCoro::Task<T>> : std::true_type
{
    using Value = T;
};

template<typename R> QCoro::Task<TaskValue> encodeWhenDone(QCoro::Task<R> running)
{
    if constexpr (std::is_void_v<R>) {
        co_await std::move(running);
        co_return TaskValue();
    } else {
        R result = co_await std::move(running);
        co_return TaskCodec<R>::encode(std::move(result));
    }
}

QCoro::Task<TaskValue> ready(TaskValue value);

// Runs a handler with the call's parameters read from the list, and encodes its answer (moved
// where its codec can take it). The handler returns the result (or nothing for `void`), or a task
// of it.
template<TaskCall C, typename F> QCoro::Task<TaskValue> run(F &handler, const TaskParams &params)
{
    using Result = typename C::Result;
    using Returned = decltype(std::apply(handler, readArgs<C>(params)));
    if constexpr (IsTask<Returned>::value) {
        static_assert(std::is_same_v<typename IsTask<Returned>::Value, Result>,
            "the handler's task must give the call's result");
        return encodeWhenDone<Result>(std::apply(handler, readArgs<C>(params)));
    } else if constexpr (std::is_void_v<Result>) {
        static_assert(std::is_void_v<Returned>, "the handler of a call without result returns nothing");
        std::apply(handler, readArgs<C>(params));
        return ready(TaskValue());
    } else {
        static_assert(std::is_same_v<Returned, Result>, "the handler must give the call's result");
        return ready(TaskCodec<Result>::encode(std::apply(handler, readArgs<C>(params))));
    }
}

} // namespace task_call
