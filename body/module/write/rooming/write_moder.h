#pragma once

#include "module/write/rooming/write_room_info.h"

#include <QObject>
#include <QString>

#include <optional>

// The progress keeper of a running stay: a counter against the target, both in the kind's own unit
// (words, seconds of writing, minutes), stored under "WriteModer" after every change. Active from
// entering until the target is reached or the stay is left; `changed` tells the views to redraw,
// `targetReached` comes once.
class WriteModer : public QObject
{
    Q_OBJECT

public:
    ~WriteModer() override;

    static const QString valueKey; // "WriteModer"

    const WriteRoomInfo &info() const { return _info; }
    // The service's newer word on the stay (rescues used); the room number stays.
    void updateInfo(const WriteRoomInfo &info);
    bool active() const { return _active; }
    // How the stay ended; none while it runs.
    const std::optional<QString> &message() const { return _message; }

    // One counted input: the seconds of writing it earned and its word change (may be negative).
    virtual void changeWrite(qint64 seconds, qint64 words) = 0;
    // The words typed during this run of the stay (the time kinds report them at the end).
    qint64 typedWords() const { return _typedWords; }

    qint64 counter() const { return _counter; }
    qint64 target() const { return _target; }
    // The counter in the unit shown (words or whole minutes).
    qint64 doneAmount() const { return _counter / scale(); }
    double progressValue() const;
    // Whole percent, truncated.
    int percent() const;
    QString progressInfo() const;
    QString surplusInfo() const;
    // "码字字数 3000字", "码字时间 30分钟", "实际时间 30分钟".
    QString targetText() const;

    // After entering: a target reached before the program stopped (its report never went out)
    // completes now instead of waiting for more input.
    void completeIfReached();

    // Ends the keeper locally with the way the stay ended.
    virtual void leave(const QString &message);

    // The stored counter, 0 when none.
    static qint64 loadValue();

signals:
    void changed();
    void targetReached();

protected:
    WriteModer(WriteRoomInfo info, qint64 counter, qint64 target);

    // Redraws below the target; at it, clamps and completes (once).
    void advance();
    void saveValue() const;
    virtual qint64 scale() const { return 1; }

    qint64 _counter;
    qint64 _typedWords = 0;

private:
    WriteRoomInfo _info;
    qint64 _target;
    bool _active = true;
    std::optional<QString> _message;
};
