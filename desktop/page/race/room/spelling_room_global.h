#pragma once

#include "module/spelling/spelling_callback.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;
class SpellingRoom;

// The room's presence outside the in-room dialog, one at a time while a room is open: the small
// floating panel at the top of the window while the dialog is closed, and the room's notices (the
// start countdown, the end of a race, becoming the owner, being removed, urges).
class SpellingRoomGlobal
    : public QObject
    , public SpellingCallback
{
    Q_OBJECT

public:
    // Makes the global of `room` unless one exists; with `show` the panel shows at once.
    static void init(const std::shared_ptr<SpellingRoom> &room, bool show);
    static SpellingRoomGlobal *instance();
    static void hideFloating();
    static void showFloating();
    // Panel hidden, the room no longer heard, the global gone.
    static void dispose();

    const std::shared_ptr<SpellingRoom> &room() const { return _room; }
    bool showing() const { return _showing; }
    QWidget *panel() const { return _panel; }
    // The panel's line now ("" when nothing is drawn).
    QString panelText() const;
    // The start countdown while it shows.
    QWidget *countdownLayer() const { return _countdown; }

    // SpellingCallback
    void onStart(int countdown) override;
    void onFinish(const SpellingEnding &ending) override;
    void onBecomeOwner(const QString &text) override;
    void onLeave(int reason, const QString &title, const std::optional<QString> &info,
        std::optional<qint64> reenterRoomNo) override;
    void onRemind() override;

    ~SpellingRoomGlobal() override;

private:
    explicit SpellingRoomGlobal(std::shared_ptr<SpellingRoom> room);
    void insertPanel();
    void removePanel();
    void refreshPanel();
    void showLeaveNotice(
        const QString &title, const std::optional<QString> &info, std::optional<qint64> reenterRoomNo);

    std::shared_ptr<SpellingRoom> _room;
    QPointer<QWidget> _panel;
    QPointer<QLabel> _panelText;
    QPointer<QWidget> _countdown;
    bool _showing = false;
};
