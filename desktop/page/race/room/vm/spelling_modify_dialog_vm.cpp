/*
 * Turns a snapshot of a room into editable texts, checks them on confirmation and sends the
 * differences through the owner's actor. The setters only store text and recompute whether the
 * required fields are filled; ranges and formats wait for modifyRoom, which compares the fields
 * with the snapshot and returns either changes or a refusal. apply does no checks of its own and
 * turns the changes into at most three calls, so it expects a result of modifyRoom.
 */
#include "desktop/page/race/room/vm/spelling_modify_dialog_vm.h"

#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_rule.h"
#include "tool/time/app_clock.h"

#include <algorithm>

SpellingModifyDialogVm::Current SpellingModifyDialogVm::Current::of(const SpellingRoom &room)
{
    Current current;
    const auto &record = room.record();
    const auto &game = room.game();
    current.play = game.rule().play() == SpellingPlay::time ? 2 : 1;
    current.target = game.rule().condition().number();
    current.name = record.name;
    current.intro = record.intro;
    current.password = record.password;
    current.autoStart = room.autoStartTime();
    current.repeat = room.autoStartRepeat();
    current.dissolveAt = room.timeoutDissolveTime();
    return current;
}

SpellingModifyDialogVm::SpellingModifyDialogVm(Current current, const AppClock *clock)
    : _current(std::move(current))
    , _clock(clock ? clock : AppClock::system())
{
    _conditionHint = _current.play == 1 ? QStringLiteral("500~20000字") : QStringLiteral("30~1440分钟");
    // Display text rather than a bare number; modifyRoom removes the unit again before parsing.
    _condition = SpellingCondition::displayString(_current.play, QString::number(_current.target));
    _name = _current.name;
    _intro = _current.intro;
    _password = _current.password;
    _autoStartHint = getAutoStartTimeRange();
    // A start already set is shown as a clock time, while typed input means minutes from now.
    // _autoStartChanged stays false here, so modifyRoom does not try to parse "20:30" as a number.
    if (_current.autoStart)
        _autoStart = _current.autoStart->toLocalTime().toString(QStringLiteral("HH:mm"));
    _repeat = _current.repeat;
    checkModifiable();
}

QString SpellingModifyDialogVm::autoStartPlaceholder() const
{
    return _autoStartHint.isEmpty() ? QStringLiteral("房间剩余时间小于5分钟") : _autoStartHint;
}

bool SpellingModifyDialogVm::autoStartEditable() const
{
    return !_autoStartHint.isEmpty() && !_autoStart.contains(QLatin1Char(':'));
}

bool SpellingModifyDialogVm::resetEnabled() const
{
    return !_autoStartHint.isEmpty() && !_autoStart.isEmpty();
}

void SpellingModifyDialogVm::setCondition(const QString &text)
{
    _condition = text;
    checkModifiable();
}

void SpellingModifyDialogVm::setRoomName(const QString &text)
{
    _name = text;
    checkModifiable();
}

void SpellingModifyDialogVm::setRoomIntro(const QString &text)
{
    _intro = text;
    checkModifiable();
}

void SpellingModifyDialogVm::setPassword(const QString &text)
{
    _password = text;
    checkModifiable();
}

void SpellingModifyDialogVm::setAutoStart(const QString &text)
{
    _autoStart = text;
    _autoStartChanged = true;
    checkModifiable();
}

std::optional<QString> SpellingModifyDialogVm::toggleRepeat()
{
    // Only switching on needs a start time; switching off is accepted with an empty field too.
    if (!_repeat && _autoStart.isEmpty())
        return QStringLiteral("需要设置自动开赛定时，才能开启循环模式");
    _repeat = !_repeat;
    checkModifiable();
    return std::nullopt;
}

void SpellingModifyDialogVm::resetAutoStartTime()
{
    _repeat = false;
    // Marks the emptied field as an edit, which modifyRoom reads as timing 0.
    _autoStartChanged = true;
    _autoStartHint = getAutoStartTimeRange();
    _autoStart.clear();
    checkModifiable();
}

int SpellingModifyDialogVm::getRemainTime() const
{
    if (!_current.dissolveAt.isValid())
        return 0;
    const qint64 ms = _current.dissolveAt.toMSecsSinceEpoch() - _clock->nowMs();
    // Rounds down: 359,999 ms gives 5, for which the range text is empty, and 360,000 ms gives 6,
    // shown as "5～6分钟后".
    return int(std::max<qint64>(0, ms / 60'000));
}

QString SpellingModifyDialogVm::getAutoStartTimeRange() const
{
    const int remain = getRemainTime();
    return remain > 5 ? QStringLiteral("5～%1分钟后").arg(remain) : QString();
}

void SpellingModifyDialogVm::checkModifiable()
{
    _confirmEnabled = !_condition.isEmpty() && !_name.isEmpty() && !_intro.isEmpty();
}

SpellingModifyDialogVm::Outcome SpellingModifyDialogVm::modifyRoom() const
{
    Changes changes;
    QString number = _condition;
    number.remove(SpellingCondition::unitOf(_current.play));
    bool ok = false;
    const qint64 target = number.trimmed().toLongLong(&ok);
    if (_current.play == 2) {
        // Both bounds are accepted, so 30 and 1440 pass while 29 and 1441 are refused.
        if (!ok || target < 30 || target > 1440)
            return {std::nullopt, QStringLiteral("请输入正确的时长范围！")};
    } else if (!ok || target < 500 || target > 20000) {
        return {std::nullopt, QStringLiteral("请输入正确的字数范围！")};
    }
    if (target != _current.target)
        changes.target = target;

    // An empty password passes; if the room had one, the comparison below records a change to
    // empty text.
    if (!_password.isEmpty() && _password.size() < 6)
        return {std::nullopt, QStringLiteral("密码不能小于6位")};
    if (_name != _current.name)
        changes.name = _name;
    if (_intro != _current.intro)
        changes.intro = _intro;
    if (_password != _current.password)
        changes.password = _password;

    if (_autoStartChanged) {
        int timing = 0;
        if (!_autoStart.isEmpty()) {
            bool digits = false;
            timing = _autoStart.toInt(&digits);
            if (!digits)
                return {std::nullopt, QStringLiteral("自动开赛时间范围有错误")};
        }
        // The upper bound is taken anew at confirmation. With a hint of "5～12分钟后" and three
        // minutes spent in the dialog, 12 is refused and 9 is the most that passes.
        if (timing != 0 && (timing < 5 || timing > getRemainTime()))
            return {std::nullopt, QStringLiteral("自动开赛时间范围有错误")};
        // Zero is sent only to clear an existing start; without one it is no change.
        if (timing != 0 || _current.autoStart)
            changes.timing = timing;
    }
    if (_repeat != _current.repeat)
        changes.repeat = _repeat;
    // Changes may be present yet hold nothing, which is not a refusal: apply then makes no call.
    return {changes, {}};
}

void SpellingModifyDialogVm::apply(const Changes &changes, qint64 play, SpellingActorOwner &owner)
{
    // The calls run in this order, and an exception from one leaves the later ones unsent while
    // the earlier ones have already been made.
    if (changes.target) {
        if (play == 2)
            owner.changeCondition(TimeCondition(*changes.target));
        else
            owner.changeCondition(WordCondition(*changes.target));
    }
    if (changes.roomInfo())
        owner.changeRoomInfo(changes.intro, changes.name, changes.password);
    if (changes.timingChanged())
        owner.changeTiming(changes.repeat, changes.timing);
}
