#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <utility>

// One page of a list that grows page by page: the page after the last one loaded (1 after a
// refresh), and the answer or the failure. The caller moves its page number only with an answer,
// so a failed page is asked again by the next load.
template<typename Answer> struct SpellingPageAnswer
{
    qint64 page = 1;
    std::optional<Answer> answer;
    std::exception_ptr error;

    // `ask` (page) gives the task of that page.
    template<typename Ask> static QCoro::Task<SpellingPageAnswer> next(qint64 lastPage, Ask ask)
    {
        SpellingPageAnswer result;
        result.page = (lastPage < 0 ? 0 : lastPage) + 1;
        try {
            auto asking = ask(result.page);
            result.answer = co_await std::move(asking);
        } catch (...) {
            result.error = std::current_exception();
        }
        co_return result;
    }
};
