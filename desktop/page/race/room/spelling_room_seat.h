#pragma once

#include <QWidget>

#include <memory>

class SpellingMainBtn;
class QLabel;
class QVBoxLayout;
class RemindBtnVm;
class SpellingRoom;
class StableBtn;

// The players card while the room prepares and during the start countdown: the header with the
// invitation, one row per seated player with its marks, the tips and the owner's or player's buttons.
// Rebuilt on every change of the players.
class SpellingRoomSeat : public QWidget
{
    Q_OBJECT

public:
    explicit SpellingRoomSeat(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingRoomSeat() override;

    QLabel *headerLabel() const { return _header; }
    QLabel *tipsLabel() const { return _tips; }
    // The rows' preparation marks, by seat.
    const QList<QWidget *> &marks() const { return _marks; }
    SpellingMainBtn *startButton() const { return _start; }
    SpellingMainBtn *remindButton() const { return _remind; }
    SpellingMainBtn *prepareButton() const { return _prepare; }

    // "邀请拼字".
    void invite();
    // A kick mark's press: the question, then the kick when it still holds.
    void askKick(qint64 uid, bool forced);
    // "开始拼字": the question, then the start when the room still can.
    void askStart();

private:
    void rebuild();
    QWidget *buildRow(qint64 uid, quint32 platform, bool prepared);
    QWidget *buildOperate();

    std::shared_ptr<SpellingRoom> _room;
    QVBoxLayout *_rows = nullptr;
    QLabel *_header = nullptr;
    QLabel *_tips = nullptr;
    QWidget *_operate = nullptr;
    QList<QWidget *> _marks;
    SpellingMainBtn *_start = nullptr;
    SpellingMainBtn *_remind = nullptr;
    SpellingMainBtn *_prepare = nullptr;
    RemindBtnVm *_remindVm = nullptr;
};
