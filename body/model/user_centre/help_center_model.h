#pragma once

#include "entity/dto/answer_question.h"
#include "entity/dto/help_issue.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <vector>

// The help centre's questions and answers of one section, asked without a login token and answered
// from the response cache while it is fresh, behind the view model's waiting dialog; a failure is
// shown as a failure toast and answers an empty list.
class HelpCenterModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    QCoro::Task<std::vector<AnswerQuestion>> helpIssues(HelpIssue issue);
};
