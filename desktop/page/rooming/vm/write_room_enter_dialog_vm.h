#pragma once

#include "entity/dto/lock_mode.h"
#include "entity/dto/write_room_config_dto.h"
#include "module/write/rooming/write_room.h"
#include "page/base_view_model.h"

#include <QPointer>

#include <optional>

class WriterApi;

// The enter dialog: the one-time guide, the lock mode and target, the deposit from the service's
// price table (loaded when the dialog opens and again when the network comes back), and entering.
class WriteRoomEnterDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    static const QString guideKey; // "GuideWriteRoom"
    static const QString guideText;
    static const QString noConfigText; // "未获取到配置，确保网络可用"

    // `room` is the room to enter; the program's writer service when no `api` is given.
    explicit WriteRoomEnterDialogVm(WriteRoom *room, WriterApi *api = nullptr);

    void initState() override;
    void refresh() override;

    const std::optional<WriteRoomConfigDto> &config() const { return _config; }

    bool showGuide() const { return _showGuide; }
    // "知道了" (never false) or "不再提醒" (never true: not shown again on this machine).
    void closeGuide(bool never);

    const LockMode &mode() const { return *_mode; }
    // Another mode empties the target and the deposit.
    void setMode(const LockMode &mode);
    // Whether the field may take the new text: digits only, not "0", not above the mode's largest.
    bool acceptTarget(const QString &text) const;
    // The field's text changed.
    void setTargetText(const QString &text);
    qint64 target() const { return _target; }
    const QString &depositText() const { return _depositText; }
    QString depositHint() const;
    bool canEnter() const { return _target >= _mode->min(); }
    // The question before entering.
    QString confirmText() const;

    // Start at login, then the stay on the service behind the waiting dialog; true when entered
    // (the dialog then closes).
    QCoro::Task<bool> enter();

signals:
    void changed();

private:
    WriteRoom &room() const;

    QPointer<WriteRoom> _room;
    WriterApi *_api;
    std::optional<WriteRoomConfigDto> _config;
    bool _showGuide;
    const LockMode *_mode = &LockMode::writeWord;
    qint64 _target = 0;
    QString _depositText;
};
