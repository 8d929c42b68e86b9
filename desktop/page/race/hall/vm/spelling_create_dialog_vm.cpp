/*
 * Turns the typed text of the create-room form into a checked Request and passes it to the race
 * home's view model. initState() settles the size limit and the default texts, the setters keep
 * repeat tied to the automatic start, and check() validates without changing anything.
 * createSpellingRoom() runs check() first, then either shows the returned text or awaits the
 * creation and goes back on success.
 */
#include "desktop/page/race/hall/vm/spelling_create_dialog_vm.h"

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "module/account/master.h"
#include "module/spelling/spelling_config.h"
#include "page/view_model_registry.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// A number of digits only, as the fields' filters let through; anything else reads as none.
std::optional<qint64> digitsValue(const QString &text)
{
    // At most nine digits, so the value always fits in qint64. "0500" reads as 500; "-5" and an
    // empty text read as none.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

std::optional<QString> absentWhenEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

SpellingCreateDialogVm::SpellingCreateDialogVm(std::optional<VipType> vip, QObject *parent)
    : BaseViewModel(false, parent)
    , _vip(vip)
{ }

void SpellingCreateDialogVm::initState()
{
    BaseViewModel::initState();
    // A level given to the constructor wins over the account's.
    const VipType vip = _vip ? *_vip : Master::vipType();
    _maxPlayerUpper = maxPlayerUpperOf(vip);
    _maxPlayerHint = maxPlayerHintOf(vip);
    roomNameEditing = SpellingConfig::getDefaultName();
    roomIntroEditing = SpellingConfig::getDefaultIntro();
}

qint64 SpellingCreateDialogVm::maxPlayerUpperOf(VipType vip)
{
    switch (vip.value()) {
    case VipType::profession:
        return 50;
    case VipType::advance:
        return 30;
    // Every level not named above gets the smallest limit.
    default:
        return 10;
    }
}

QString SpellingCreateDialogVm::maxPlayerHintOf(VipType vip)
{
    const QString level
        = vip == VipType(VipType::free) ? QStringLiteral("普通会员") : QStringLiteral("高级会员");
    return QStringLiteral("您是") + level + QStringLiteral("，最大人数")
        + QString::number(maxPlayerUpperOf(vip)) + QStringLiteral("人");
}

QString SpellingCreateDialogVm::conditionHint() const
{
    return _play == SpellingPlay::time ? QStringLiteral("30~1440分钟") : QStringLiteral("500~20000字");
}

void SpellingCreateDialogVm::setPlay(SpellingPlay play)
{
    if (play == _play)
        return;
    _play = play;
    emit changed();
}

void SpellingCreateDialogVm::toggleRepeat()
{
    // Only switching on needs a timer; switching off is always allowed.
    if (!_repeat && _autoStartEditing.isEmpty()) {
        showInfo(QStringLiteral("需要设置自动开赛定时，才能开启循环模式"));
        return;
    }
    _repeat = !_repeat;
    emit changed();
}

void SpellingCreateDialogVm::setAutoStartEditing(const QString &text)
{
    _autoStartEditing = text;
    // Signals only when the repeat flips; ordinary typing emits nothing.
    if (text.isEmpty() && _repeat) {
        _repeat = false;
        emit changed();
    }
}

bool SpellingCreateDialogVm::checkCreatable() const
{
    // Looks at presence only. A target of "1" enables the button and is then turned down by
    // check().
    return !conditionEditing.isEmpty() && !maxPlayerEditing.isEmpty();
}

std::variant<SpellingCreateDialogVm::Request, QString> SpellingCreateDialogVm::check() const
{
    Request request;
    request.play = _play;
    const std::optional<qint64> condition = digitsValue(conditionEditing);
    if (_play == SpellingPlay::time) {
        // Both bounds are inclusive: 30 and 1440 pass, 29 and 1441 do not.
        if (!condition || *condition < 30 || *condition > 1440)
            return QStringLiteral("请输入正确的时长范围！");
    } else if (!condition || *condition < 500 || *condition > 20000) {
        return QStringLiteral("请输入正确的字数范围！");
    }
    // Both branches above return when there is no number, so the dereference is valid.
    request.condition = *condition;
    const std::optional<qint64> players = digitsValue(maxPlayerEditing);
    if (!players || *players <= 1)
        return QStringLiteral("最大人数至少为2人！");
    // The limit comes from initState(); before that it is the default 10. With a limit of 30, 30
    // players pass and 31 do not.
    if (*players > _maxPlayerUpper)
        return QStringLiteral("超过最大可创建人数！");
    request.maxPlayer = *players;
    request.name = absentWhenEmpty(roomNameEditing);
    request.intro = absentWhenEmpty(roomIntroEditing);
    static const QRegularExpression password(QStringLiteral("^[0-9]{6}$"));
    // An empty password passes and stays absent from the request; a typed one must match the
    // six-digit pattern.
    if (!passwordEditing.isEmpty() && !password.match(passwordEditing).hasMatch())
        return QStringLiteral("房间密码为6位数！");
    request.password = absentWhenEmpty(passwordEditing);
    if (!_autoStartEditing.isEmpty()) {
        const std::optional<qint64> minutes = digitsValue(_autoStartEditing);
        if (!minutes || *minutes < 5 || *minutes > 60)
            return QStringLiteral("自动开赛时间范围有错误");
        request.timing = *minutes;
    }
    // A request never carries repeat without a timing, whatever the state of the toggle.
    request.repeat = _repeat && request.timing.has_value();
    return request;
}

QCoro::Task<bool> SpellingCreateDialogVm::createSpellingRoom()
{
    const auto checked = check();
    if (const auto *toast = std::get_if<QString>(&checked)) {
        showInfo(*toast);
        co_return false;
    }
    const Request request = std::get<Request>(checked);
    auto *home = findVMOpt<SpellingHomeViewVm>();
    if (!home)
        co_return false;
    // The dialog can be destroyed while the creation is awaited, so self is tested before back().
    // The result is still returned to the caller in that case.
    QPointer<SpellingCreateDialogVm> self(this);
    auto creating = home->createRoom(request.play, request.condition, request.maxPlayer, request.intro,
        request.name, request.password, request.repeat, request.timing);
    const bool created = co_await std::move(creating);
    if (self && created)
        self->back();
    co_return created;
}
