#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppClock;
class OutlineBtn;
class QLabel;
class QStackedLayout;
class Scheduler;
class SpellingDurationView;
class SpellingRoom;

// The race status panel of the writing page's plug-in column, bound to the room open when it was
// made: the target and running time, the live ranking, the user's place and the way back into the
// room; veiled, all but the button, while the push connection is down.
class SpellingPanel : public QWidget
{
    Q_OBJECT

public:
    // Height at the bottom the connection veil leaves free, so the room button stays usable.
    static constexpr int veilGap = 90;

    // What the panel takes from the race pages.
    struct Parts
    {
        // The live ranking of the room, filling the free height; none: the space stays empty.
        std::function<QWidget *(SpellingRoom &room, QWidget *parent)> ranking;
        // "拼字房间": opens the room dialog.
        std::function<void()> openRoom;
        const AppClock *clock = nullptr;
        Scheduler *scheduler = nullptr;
    };

    // The panel of the open room; "您还未加入任何拼字房间" when none is open.
    static SpellingPanel *create(bool translucent, Parts parts, QWidget *parent = nullptr);

    SpellingPanel(
        std::shared_ptr<SpellingRoom> room, bool translucent, Parts parts, QWidget *parent = nullptr);
    ~SpellingPanel() override;

    SpellingRoom &room() const { return *_room; }
    bool translucent() const { return _translucent; }
    // False until the game has its first picture of the room (a spinner shows).
    bool synchronised() const;
    QString targetText() const;
    QString durationText() const;
    QString rankText() const;
    bool veiled() const;
    OutlineBtn *roomButton() const { return _roomButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildContent(const Parts &parts);
    void placeVeil();

    std::shared_ptr<SpellingRoom> _room;
    bool _translucent;
    QStackedLayout *_stack = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_content = nullptr;
    QLabel *_target = nullptr;
    SpellingDurationView *_duration = nullptr;
    QLabel *_rank = nullptr;
    OutlineBtn *_roomButton = nullptr;
    QWidget *_veil = nullptr;
};
