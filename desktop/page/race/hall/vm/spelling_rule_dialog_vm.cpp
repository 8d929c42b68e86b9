/*
 * Loads the race rules from the service and turns them into the dialog's texts and its list of
 * rewards and penalties. ready() starts refresh(), which detaches load(); that runs loadRule()
 * inside waiting(), and loadRule() stores the answer and emits changed(). The text methods build
 * their strings anew on each call from the stored figures, so a view has to read them again after
 * changed().
 */
#include "desktop/page/race/hall/vm/spelling_rule_dialog_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

#include <cmath>

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

QString rewardOne(qint64 a)
{
    return QStringLiteral("奖励") + number(a) + QStringLiteral("灵石");
}

// Joins the three amounts with dots: 30, 20 and 10 give "分别奖励30.20.10灵石".
QString rewardThree(qint64 a, qint64 b, qint64 c)
{
    return QStringLiteral("分别奖励") + number(a) + QLatin1Char('.') + number(b) + QLatin1Char('.')
        + number(c) + QStringLiteral("灵石");
}

} // namespace

SpellingRuleDialogVm::SpellingRuleDialogVm(SpellingApi *api, QObject *parent)
    : BaseViewModel(false, parent)
    , _api(api)
{ }

SpellingApi &SpellingRuleDialogVm::api() const
{
    // The leading :: picks the global function; without it the name would find this method itself.
    return _api ? *_api : ::api().spelling();
}

void SpellingRuleDialogVm::ready()
{
    BaseViewModel::ready();
    refresh();
}

void SpellingRuleDialogVm::refresh()
{
    detachLogged(load(), QStringLiteral("SpellingRuleDialogVm.refresh"));
}

QCoro::Task<> SpellingRuleDialogVm::load()
{
    // waiting() gets a callable rather than a task, because a QCoro task starts running as soon as
    // it is created.
    auto job = [this]() { return loadRule(); };
    auto waited = waiting(std::move(job));
    co_await std::move(waited);
}

QCoro::Task<> SpellingRuleDialogVm::loadRule()
{
    QPointer<SpellingRuleDialogVm> self(this);
    auto asking = api().getSpellingRule();
    // If the request throws, the lines below are skipped and the figures of an earlier load stay
    // as they were.
    const SpellingRuleDto rule = co_await std::move(asking);
    if (!self)
        co_return;
    // The remainder is dropped: 5400 gives 1, and anything from 0 to 3599 gives 0.
    _prepareHours = number(rule.prepareTimeout / 3600);
    _runningHours = number(rule.runningTimeout / 3600);
    // Rounds down to a whole percent, so 0.505 is shown as 50%.
    _halfPercentText = number(qint64(std::floor(rule.halfPercent * 100))) + QLatin1Char('%');
    // Nothing suspends between these assignments and changed(), so a listener sees the strings and
    // the rule of the same answer.
    _rule = rule;
    emit changed();
}

QString SpellingRuleDialogVm::basicRuleText() const
{
    return QStringLiteral(
               "　　拼字是网络写手之间流行的竞争赛事，主要分为两种模式：①拼字数，规定某一字数，谁先达成谁即获"
               "胜；"
               "②拼时间，规定某段时间，比拼最终谁写的字数多。\n\n　　最少两人即可拼字，根据会员等级不同，"
               "房间人数上限也不同，最多可50人同房拼字。只需房内成员全部准备即可开赛，无需达到人数上限，超过")
        + _prepareHours + QStringLiteral("小时未开赛的房间将自动解散。");
}

// Holds no figure from the service, so it can be static and reads the same before and after a
// load.
QString SpellingRuleDialogVm::lingIntroText()
{
    return QStringLiteral(
        "　　灵石是拼字所必须的虚拟货币，创建与加入拼字房间不需要扣除灵石，但最终结算时，根据名次会进行"
        "相应的奖惩。当灵石余额低于0时，将无法进行拼字，需通过任务或充值等方式，使灵石余额≥0，才可以继续"
        "拼字。");
}

QString SpellingRuleDialogVm::typingRuleText()
{
    return QStringLiteral(
        "　　拼字时不计算剪切、复制字数，仅计算纯码字输入字数。随意乱打凑字将不计算字数，墨岚创作有特殊的"
        "检测机制会进行判别。\n\n　　拼字是PC与App互通的，即App端用户可以和PC端用户进行拼字。墨岚创作"
        "支持切换设备登录继续码字，但同时只能有一个设备在拼字。两端的拼字规则一致。");
}

// Only the half-way percentage and the running hours come from the service. The hours go in twice,
// as the limit and as the moment of the forced end; the 10% thresholds are fixed text and have to
// be edited here if the rule changes.
QString SpellingRuleDialogVm::otherRuleText() const
{
    return QStringLiteral("　　创建房间的人即为房主，若房主退出房间，房内人员会随机继承房主，原房主不受惩罚，"
                          "且可以正常拼字。"
                          "若希望将房主权限转让给认识的人，房主点击房内人员头像查看详情，即可转让房主。\n\n　"
                          "　拼字准备期间，"
                          "房主可以修改目标和把未准备的成员踢出房间。如果房主是高级会员，还可以强制踢出已准备"
                          "的成员。\n\n"
                          "　　拼字开始之后，若目标完成进度不超过")
        + _halfPercentText
        + QStringLiteral(
            "，且人数未满的房间，可以中途加入。\n\n　　中途弃权因为有违竞技精神，将会受到严厉的惩罚，因此轻易"
            "不要弃权。同时，长时间不码字也将被认定为“消极比赛”，会受到与弃权同样的惩罚。\n\n　　字数赛单局最"
            "长"
            "时间为")
        + _runningHours + QStringLiteral("小时，若") + _runningHours
        + QStringLiteral(
            "小时后无人完成限定字数目标，则强制结束拼字且所有人接受惩罚。\n\n　　无论字数赛还是时长赛，均有消"
            "极"
            "拼字判定，只有码到一定字数，才不会被判为消极拼字。字数赛需码到目标字数的10%，时长赛需码到第一名"
            "最终字数的10%。若未获得拼字前三名，也不是消极拼字，则不会扣除灵石。\n\n　　一轮拼字结束后，默认"
            "继续停留在拼字房间内。点击拼字首页的“偏好设置”，可以设置拼字结束后自动离开房间。注意，当自己是"
            "房主时，该设置不会生效，拼字结束后仍然停留在拼字房间内。");
}

std::vector<SpellingRuleDialogVm::LingRow> SpellingRuleDialogVm::lingRows() const
{
    if (!_rule)
        return {};
    const SpellingRuleDto &r = *_rule;
    // Sets the third field to false, which marks the row as a penalty; the reward rows leave it
    // out and keep the default of true. The amount is printed with its own sign, so 50 gives
    // "扣除50灵石".
    const auto penalty = [](QString title, const QString &prefix, qint64 value) {
        return LingRow {std::move(title), prefix + number(value) + QStringLiteral("灵石"), false};
    };
    // The group sizes are fixed in the titles and only the amounts come from the rules. The two
    // smallest groups reward first place alone, the larger ones the first three.
    return {
        {QStringLiteral("2人拼字，获得第一名"), rewardOne(r.victoryLevel0No1)},
        {QStringLiteral("3~5人拼字，获得第一名"), rewardOne(r.victoryLevel1No1)},
        {QStringLiteral("6~10人拼字，获得前三名"),
            rewardThree(r.victoryLevel2No1, r.victoryLevel2No2, r.victoryLevel2No3)},
        {QStringLiteral("11~20人拼字，获得前三名"),
            rewardThree(r.victoryLevel3No1, r.victoryLevel3No2, r.victoryLevel3No3)},
        {QStringLiteral("21~30人拼字，获得前三名"),
            rewardThree(r.victoryLevel4No1, r.victoryLevel4No2, r.victoryLevel4No3)},
        {QStringLiteral("每日首次拼字胜利"), rewardOne(r.dailySpellingVictory)},
        {QStringLiteral("每日首次分享拼字房间链接"), rewardOne(r.dailySpellingShare)},
        penalty(QStringLiteral("消极拼字"), QStringLiteral("扣除"), r.passiveLing),
        penalty(QStringLiteral("中途弃权"), QStringLiteral("扣除"), r.waiverLing),
        penalty(QStringLiteral("字数赛，无人完成目标字数"), QStringLiteral("所有人扣除"), r.wordDefeatLing),
        penalty(QStringLiteral("时长赛， 无人码到500字"), QStringLiteral("所有人扣除"), r.timeDefeatLing),
    };
}
