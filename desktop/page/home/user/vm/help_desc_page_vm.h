#pragma once

#include "entity/dto/answer_question.h"
#include "entity/dto/help_issue.h"
#include "page/base_view_model.h"

#include <QList>

#include <vector>

class Scheduler;

// One help category of the help centre's first page.
struct HelpType
{
    HelpIssue issue;
    QString title;
    QString desc;
    QString icon;
};

// Both pages of the help centre: the questions of one section (the common ones on the first page).
class HelpDescPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit HelpDescPageVm(QObject *parent = nullptr);
    explicit HelpDescPageVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    static const QList<HelpType> &helpTypes();
    const std::vector<AnswerQuestion> &questions() const { return _questions; }

    QCoro::Task<> issues(HelpIssue issue);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    std::vector<AnswerQuestion> _questions;
};
