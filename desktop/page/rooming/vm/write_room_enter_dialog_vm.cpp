/*
 * Drives the dialog that opens a write room: guide, lock mode, target, deposit preview and
 * entering. `refresh` loads the config table, from which `setTargetText` reads the deposit, so no
 * target is taken before the table has arrived. The setters store their values and emit `changed`,
 * and `enter` connects and then creates the room with the chosen mode and target. Code that
 * resumes after a wait first checks that the view model still exists.
 */
#include "desktop/page/rooming/vm/write_room_enter_dialog_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/writer_api.h"
#include "module/write/rooming/write_room.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QPointer>
#include <QRegularExpression>

const QString WriteRoomEnterDialogVm::guideKey = QStringLiteral("GuideWriteRoom");
const QString WriteRoomEnterDialogVm::noConfigText = QStringLiteral("未获取到配置，确保网络可用");
const QString WriteRoomEnterDialogVm::guideText
    = QStringLiteral("开启小黑屋功能后，电脑将会被锁定在墨岚创作，无法打开其它软件，只有码完规定字数或达到规"
                     "定时间，才可离开小黑屋。\n\n"
                     "开启小黑屋需支付一定押金(灵石)，若完成目标则会超额返还，以作奖励，提前离开或逃离(关机/"
                     "休眠等)小黑屋超过24小时，"
                     "将判定为解锁失败，不退还押金。\n\n"
                     "小黑屋开启过程中，大量复制、不合理的快速输入将不会计算字数，请慎重开启本项功能。若有疑"
                     "问，详细说明请前往帮助中心查看。");

WriteRoomEnterDialogVm::WriteRoomEnterDialogVm(WriteRoom *room, WriterApi *api)
    : BaseViewModel(true)
    , _room(room)
    , _api(api)
    , _showGuide(!kv().containsKey(guideKey))
{ }

WriteRoom &WriteRoomEnterDialogVm::room() const
{
    WriteRoom *room = _room;
    if (!room)
        throw AppException(QStringLiteral("小黑屋不可用"));
    return *room;
}

void WriteRoomEnterDialogVm::initState()
{
    BaseViewModel::initState();
    refresh();
}

void WriteRoomEnterDialogVm::refresh()
{
    // The view model and the api are parameters, not captures, because parameters are kept in the
    // coroutine's frame while the lambda object ends with `refresh`.
    auto loading = [](QPointer<WriteRoomEnterDialogVm> self, WriterApi *api) -> QCoro::Task<> {
        WriterApi &writer = api ? *api : ::api().writer();
        auto load = [&writer]() { return writer.roomConfig(); };
        auto waitingTable = self->waitingData(std::move(load));
        std::optional<WriteRoomConfigDto> table = co_await std::move(waitingTable);
        if (!self)
            co_return;
        // A load without a result keeps the table of an earlier one; `changed` is emitted either
        // way.
        if (table)
            self->_config = std::move(table);
        emit self->changed();
    };
    detachLogged(loading(QPointer<WriteRoomEnterDialogVm>(this), _api),
        QStringLiteral("WriteRoomEnterDialogVm.refresh"));
}

void WriteRoomEnterDialogVm::closeGuide(bool never)
{
    _showGuide = false;
    // Without `never` the guide is closed for this dialog only and shows again in the next one.
    if (never)
        kv().setBool(guideKey, true);
    emit changed();
}

void WriteRoomEnterDialogVm::setMode(const LockMode &mode)
{
    // Stores the address, so the caller's mode must outlive its use here. Target and deposit are
    // reset because the limit and the deposit depend on the mode.
    _mode = &mode;
    _target = 0;
    _depositText.clear();
    emit changed();
}

bool WriteRoomEnterDialogVm::acceptTarget(const QString &text) const
{
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    if (!digits.match(text).hasMatch() || text == QLatin1String("0"))
        return false;
    // Lets the user clear the field; `setTargetText` then reads the empty text as 0.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // `ok` catches digit strings too long for 64 bits. With a maximum of 500, "500" passes and
    // "501" is refused.
    return ok && value <= _mode->max();
}

void WriteRoomEnterDialogVm::setTargetText(const QString &text)
{
    if (!_config) {
        // Returns before anything is stored, so the former target and deposit stay.
        Toasts::showInfo(noConfigText);
        return;
    }
    bool ok = false;
    qint64 value = text.toLongLong(&ok);
    if (!ok)
        value = 0;
    if (value == 0) {
        _depositText.clear();
    } else {
        try {
            _depositText = QString::number(_config->getLingCondition(_mode->lockMode(), value).deposit);
        } catch (const AppException &) {
            // The table holds nothing for this mode: no deposit to show.
            _depositText.clear();
        }
    }
    _target = value;
    emit changed();
}

QString WriteRoomEnterDialogVm::depositHint() const
{
    return _config ? QStringLiteral("设置目标后自动计算") : noConfigText;
}

QString WriteRoomEnterDialogVm::confirmText() const
{
    return QStringLiteral("您选择的锁定目标是 ") + _mode->name() + QLatin1Char(' ') + QString::number(_target)
        + _mode->unit() + QStringLiteral("，是否确定进入小黑屋？");
}

QCoro::Task<bool> WriteRoomEnterDialogVm::enter()
{
    QPointer<WriteRoomEnterDialogVm> self(this);
    WriteRoom *room = &this->room();
    // Mode and target are copied before the first wait, so a change in the dialog while connecting
    // does not alter the room being created.
    const LockMode *mode = _mode;
    const qint64 target = _target;
    auto connecting = [room]() { return room->connect(); };
    auto keepConnect = catchErrorData(std::move(connecting));
    const std::optional<bool> connected = co_await std::move(keepConnect);
    // An empty result and a plain false both end the attempt with the dialog left open.
    if (!self || !connected.value_or(false))
        co_return false;
    auto creating = [room, mode, target]() { return room->create(*mode, target); };
    auto waitingCreate = self->waitingData(std::move(creating));
    const std::optional<bool> created = co_await std::move(waitingCreate);
    if (!self || !created.value_or(false))
        co_return false;
    // The dialog closes only after the room was created, so a failed attempt can be repeated with
    // the same input.
    self->back();
    co_return true;
}
