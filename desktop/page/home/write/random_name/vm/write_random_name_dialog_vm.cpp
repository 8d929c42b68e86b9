/*
 * Holds the options of the random-name dialog and the names last drawn. A setter stores its
 * option, emits optionsChanged so the dialog can follow, and in most cases starts a draw.
 * loadRandomName picks the generator through draw, waits for it and publishes the result with
 * namesChanged. Draws may overlap, so each takes a number from _drawId and only the newest may
 * replace the names.
 */
#include "desktop/page/home/write/random_name/vm/write_random_name_dialog_vm.h"

#include "module/write/random_name_utils.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

WriteRandomNameDialogVm::WriteRandomNameDialogVm(QObject *parent)
    : BaseViewModel(false, parent)
{ }

void WriteRandomNameDialogVm::initState()
{
    BaseViewModel::initState();
    reload();
}

QStringList WriteRandomNameDialogVm::tabNames()
{
    return {QStringLiteral("人名"), QStringLiteral("地名"), QStringLiteral("功法"), QStringLiteral("势力"),
        QStringLiteral("等级"), QStringLiteral("杂项")};
}

int WriteRandomNameDialogVm::maxSurnameLength(int country)
{
    return country == 1 ? 2 : 10;
}

// Choosing the tab that is already open is not filtered out: it draws fresh names as well.
void WriteRandomNameDialogVm::setTab(int tab)
{
    if (tab < 0 || tab >= tabCount)
        return;
    _tab = tab;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setCountry(int country)
{
    // A surname typed for another country can have up to 10 characters, while the field takes 2
    // for country 1.
    if (country == 1)
        _surname.clear(); // the flag and the mode keep their values
    _country = country;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setGender(int gender)
{
    _gender = gender;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setSurnameLength(int mode)
{
    _surname.clear();
    _surnameMode = mode;
    _ownSurname = false;
    emit optionsChanged();
    reload();
}

// Typing only updates the options; the names wait for the next draw, so there isn't one per
// keystroke. Any text sets mode 0, which matches neither length button (1 and 2) and so deselects
// both; emptying the field goes back to mode 1.
void WriteRandomNameDialogVm::setSurname(const QString &text)
{
    _surname = text;
    _ownSurname = !text.isEmpty();
    _surnameMode = _ownSurname ? 0 : 1;
    emit optionsChanged();
}

void WriteRandomNameDialogVm::setRegion(int region)
{
    _region = region;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setPlaceSuffix(const QString &text)
{
    _placeSuffix = text;
    _ownPlaceSuffix = !text.isEmpty();
    emit optionsChanged();
}

// Unlike clearing the field by hand, this draws at once.
void WriteRandomNameDialogVm::randomPlaceSuffix()
{
    _placeSuffix.clear();
    _ownPlaceSuffix = false;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setGongFaType(int type)
{
    _gongFaType = type;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setPowerSuffix(const QString &text)
{
    _powerSuffix = text;
    _ownPowerSuffix = !text.isEmpty();
    emit optionsChanged();
}

void WriteRandomNameDialogVm::randomPowerSuffix()
{
    _powerSuffix.clear();
    _ownPowerSuffix = false;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::setZaXiangKind(int kind)
{
    _zaXiangKind = kind;
    emit optionsChanged();
    reload();
}

void WriteRandomNameDialogVm::reload()
{
    detachLogged(loadRandomName(), QStringLiteral("WriteRandomNameDialogVm.loadRandomName"));
}

// Not a coroutine itself: it reads the options at the call and returns the chosen generator's
// task, so later option changes don't alter a draw already under way.
QCoro::Task<QStringList> WriteRandomNameDialogVm::draw() const
{
    switch (_tab) {
    case human: {
        // 单姓 and 复姓 (shown for 中国 only) draw surnames of one or two characters; other
        // countries' surnames are of any length.
        const bool own = _surnameMode == 0 && !_surname.isEmpty();
        // Mode 0 sets no length. Country 1 with an empty field and mode 2 passes 2; a typed
        // surname or country 2 passes 0, whatever length was chosen before.
        const int mode = own || _country != 1 ? 0 : _surnameMode;
        return RandomNameUtils::namedHuman(_country, own ? _surname : QString(), mode, _gender);
    }
    case place:
        return RandomNameUtils::namedPlace(_region, _placeSuffix);
    case gongFa:
        return RandomNameUtils::namedGong(_gongFaType);
    case power:
        return RandomNameUtils::namedPower(_powerSuffix);
    case level:
        return RandomNameUtils::namedLevel();
    default:
        break;
    }
    // Reached for the last tab, whose kinds each have a generator. Kind 1 and any unlisted value
    // take the default.
    switch (_zaXiangKind) {
    case 2:
        return RandomNameUtils::namedMedicine();
    case 3:
        return RandomNameUtils::namedMonster();
    case 4:
        return RandomNameUtils::namedCheats();
    case 5:
        return RandomNameUtils::namedTreasure();
    case 6:
        return RandomNameUtils::namedWeapon();
    default:
        return RandomNameUtils::namedAnimal();
    }
}

QCoro::Task<> WriteRandomNameDialogVm::loadRandomName()
{
    // If draw 1 is still running when draw 2 starts, _drawId is 2 by the time draw 1 returns, and
    // its names are dropped.
    const std::uint64_t id = ++_drawId;
    // The dialog may be closed during the wait and take this object with it, so the result goes
    // through self.
    QPointer<WriteRandomNameDialogVm> self(this);
    QStringList names;
    try {
        auto drawing = draw();
        names = co_await std::move(drawing);
    } catch (...) {
        // The dialog shows no message of its own: a failed draw leaves the grid as it was.
        CommonLog::logError(
            QStringLiteral("random name draw failed: ") + errorText(std::current_exception()));
        co_return;
    }
    // The pointer is tested first, because reading _drawId needs a living object.
    if (!self || id != self->_drawId)
        co_return;
    // Stored before the signal, as the receiver reads the names back through names().
    self->_names = names;
    emit self->namesChanged();
}
