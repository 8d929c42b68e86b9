#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class AppClock;
class SpellingActorOwner;
class SpellingRoom;

// The owner's changes to a room between races: the fields start from the room, the confirm button
// follows the non-empty target, name and introduction, and only what changed is sent.
class SpellingModifyDialogVm
{
public:
    // The room as the dialog opened on it.
    struct Current
    {
        qint64 play = 1; // 1 words, 2 minutes
        qint64 target = 0;
        QString name;
        QString intro;
        QString password;
        std::optional<QDateTime> autoStart;
        bool repeat = false;
        // When the room dissolves unless a race starts.
        QDateTime dissolveAt;

        static Current of(const SpellingRoom &room);
    };

    // What goes to the room; an absent value is unchanged.
    struct Changes
    {
        std::optional<qint64> target;
        std::optional<QString> intro;
        std::optional<QString> name;
        std::optional<QString> password;
        std::optional<bool> repeat;
        std::optional<int> timing;

        bool roomInfo() const { return intro || name || password; }
        bool timingChanged() const { return repeat || timing; }
    };

    explicit SpellingModifyDialogVm(Current current, const AppClock *clock = nullptr);

    const QString &conditionHint() const { return _conditionHint; }
    const QString &roomNameHint() const { return _current.name; }
    const QString &roomIntroHint() const { return _current.intro; }
    const QString &autoStartHint() const { return _autoStartHint; }
    // The auto-start input's hint when no start can be set any more.
    QString autoStartPlaceholder() const;

    const QString &condition() const { return _condition; }
    const QString &roomName() const { return _name; }
    const QString &roomIntro() const { return _intro; }
    const QString &password() const { return _password; }
    const QString &autoStart() const { return _autoStart; }
    bool autoStartChanged() const { return _autoStartChanged; }
    bool repeat() const { return _repeat; }
    bool confirmEnabled() const { return _confirmEnabled; }
    // The auto-start input takes typing only with a hint and no set time ("HH:mm") in it.
    bool autoStartEditable() const;
    bool resetEnabled() const;

    void setCondition(const QString &text);
    void setRoomName(const QString &text);
    void setRoomIntro(const QString &text);
    void setPassword(const QString &text);
    void setAutoStart(const QString &text);
    // "循环": the refusal's text when there is no start time to repeat.
    std::optional<QString> toggleRepeat();
    // "重置": no repeat, no start time, the hint recomputed.
    void resetAutoStartTime();

    // Whole minutes until the room dissolves, never below 0.
    int getRemainTime() const;
    // "5～<minutes>分钟后" while more than 5 minutes remain, else "".
    QString getAutoStartTimeRange() const;

    // The changes to send, or the refusal to show with the dialog kept open.
    struct Outcome
    {
        std::optional<Changes> changes;
        QString refusal;
    };
    Outcome modifyRoom() const;

    // Sends the changes; throws the first refusal of the room.
    static void apply(const Changes &changes, qint64 play, SpellingActorOwner &owner);

private:
    void checkModifiable();

    Current _current;
    const AppClock *_clock;
    QString _conditionHint;
    QString _autoStartHint;
    QString _condition;
    QString _name;
    QString _intro;
    QString _password;
    QString _autoStart;
    bool _autoStartChanged = false;
    bool _repeat = false;
    bool _confirmEnabled = false;
};
