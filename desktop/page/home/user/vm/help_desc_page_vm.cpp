/*
 * Feeds the help centre with a fixed list of categories and with the questions of one section
 * fetched through HelpCenterModel. Nothing is loaded on opening here: the caller picks a section,
 * awaits issues(), and changed() tells the view to read questions() again.
 */
#include "help_desc_page_vm.h"

#include "model/user_centre/help_center_model.h"
#include "tool/event/scheduler.h"

#include <QPointer>

HelpDescPageVm::HelpDescPageVm(QObject *parent)
    : HelpDescPageVm(Scheduler::system(), parent)
{ }

HelpDescPageVm::HelpDescPageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> HelpDescPageVm::createModels()
{
    return {new HelpCenterModel(_scheduler)};
}

const QList<HelpType> &HelpDescPageVm::helpTypes()
{
    // Built once on the first call and shared by later ones, so the returned reference stays valid
    // after a view model is gone.
    static const QList<HelpType> types {
        {HelpIssue::basic, QStringLiteral("基础说明"), QStringLiteral("点击查看详情"),
            QStringLiteral("help/ic_helpcenter_info")},
        {HelpIssue::write, QStringLiteral("码字功能相关"), QStringLiteral("点击查看详情"),
            QStringLiteral("help/ic_helpcenter_wrtite_function")},
        {HelpIssue::member, QStringLiteral("会员&云空间"), QStringLiteral("点击查看详情"),
            QStringLiteral("help/ic_helpcenter_vip")},
        {HelpIssue::task, QStringLiteral("每日任务&灵石"), QStringLiteral("点击查看详情"),
            QStringLiteral("help/ic_helpcenter_task")},
        {HelpIssue::spelling, QStringLiteral("拼字规则相关"), QStringLiteral("点击查看详情"),
            QStringLiteral("help/ic_helpcenter_spelling")},
    };
    return types;
}

QCoro::Task<> HelpDescPageVm::issues(HelpIssue issue)
{
    QPointer<HelpDescPageVm> self(this);
    auto asking = model<HelpCenterModel>()->helpIssues(issue);
    std::vector<AnswerQuestion> answers = co_await std::move(asking);
    if (!self)
        co_return;
    // The whole list is replaced, so an empty answer clears the questions of the section shown
    // before.
    _questions = std::move(answers);
    emit changed();
}
