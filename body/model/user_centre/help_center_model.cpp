/*
 * Loads the questions and answers of one help issue behind the owner's waiting dialog.
 */
#include "model/user_centre/help_center_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

QCoro::Task<std::vector<AnswerQuestion>> listIssues(AppApi &app, Scheduler &scheduler, HelpIssue issue)
{
    AnswerLimit limit(scheduler);
    co_return co_await app.helpIssues(issue, limit.token());
}

} // namespace

QCoro::Task<std::vector<AnswerQuestion>> HelpCenterModel::helpIssues(HelpIssue issue)
{
    auto call = [this, issue] { return listIssues(app(), scheduler(), issue); };
    auto waiting = owner().waitingData(std::move(call));
    std::optional<std::vector<AnswerQuestion>> answers = co_await std::move(waiting);
    // A failed call becomes an empty list, so callers cannot tell it from an issue that has no
    // answers.
    co_return answers ? std::move(*answers) : std::vector<AnswerQuestion>();
}
